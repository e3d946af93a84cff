#include "lastcall/call_log_walk.h"

#include "platform/process.h"

namespace orv {

CallLogWalk::CallLogWalk(RecordFile& file, const Text& name, int count, const HiddenNames& hidden)
    : file_(file),
      name_(name),
      hidden_(hidden),
      records_(file.Size()),
      count_(count),
      done_(records_ < 1) {}

bool CallLogWalk::Next(LastCallerRecord* call) {
  while (!done_) {
    int err = file_.Seek(records_ - position_);
    if (err == kDosOk) err = file_.Read(call->Data());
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
