/*
 * Walks the call log from its last record towards its first and hands out the calls that may be
 * listed. Next counts position_ up from the end and fetches each record through ReadRecord. That
 * serves it from a block in memory and goes to the file only when the index lies outside the
 * block.
 */
#include "lastcall/call_log_walk.h"

#include <cstring>

#include "orvane/platform/dos/process.h"

namespace orv {

CallLogWalk::CallLogWalk(RecordFile& file, const Text& name, int count, const HiddenNames& hidden)
    : file_(file),
      name_(name),
      hidden_(hidden),
      records_(file.Size()),
      count_(count),
      done_(records_ < 1) {}

int CallLogWalk::ReadRecord(int32_t index, LastCallerRecord* call) {
  constexpr size_t kSize = LastCallerRecord::kSize;
  if (index < block_first_ || index >= block_first_ + block_records_) {
    // The block ends at the wanted record and reaches downwards, the way the walk goes: index 99
    // with next_block_ at 16 loads records 84 to 99. Near the start of the file it shrinks to the
    // index + 1 records left.
    const int32_t count = index + 1 < next_block_ ? index + 1 : next_block_;
    block_.resize(static_cast<size_t>(count) * kSize);
    int err = file_.Seek(index + 1 - count);
    if (err == kDosOk) err = file_.ReadRecords(block_.data(), count);
    if (err != kDosOk) {
      // The file is not what its size said: the record alone decides.
      block_records_ = 0;
      err = file_.Seek(index);
      return err == kDosOk ? file_.Read(call->Data()) : err;
    }
    block_first_ = index + 1 - count;
    block_records_ = count;
    if (next_block_ < kLargestBlock) next_block_ *= 2;
  }
  std::memcpy(call->Data(), block_.data() + static_cast<size_t>(index - block_first_) * kSize,
              kSize);
  return kDosOk;
}

bool CallLogWalk::Next(LastCallerRecord* call) {
  while (!done_) {
    const int err = ReadRecord(records_ - position_, call);
    if (err != kDosOk) RunError(err, name_);
    ++position_;
    const bool listed = !call->Unlisted() && !IsHiddenName(call->UserName(), hidden_);
    if (listed) --count_;
    if (count_ < 1 || position_ > records_) done_ = true;
    if (listed) return true;
  }
  return false;
}

}  // namespace orv
