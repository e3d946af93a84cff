// The backwards walk over the call log: newest record first, skipping
// unlisted and hidden calls, until enough calls are found.
#pragma once

#include <cstdint>
#include <vector>

#include "lastcall/caller_records.h"
#include "lastcall/list_config.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/util/text.h"

namespace orv {

class CallLogWalk {
 public:
  // `file` is open for 170-byte records; `name` names it in a run-time error.
  // The newest record is always examined, so a count of 0 or less still
  // lists at most one call.
  CallLogWalk(RecordFile& file, const Text& name, int count, const HiddenNames& hidden);

  // The next call to list; false when the walk is over. The records are read
  // in blocks below the one examined, a few at first and more as the walk goes
  // on, so the walk's cost does not grow with the file.
  bool Next(LastCallerRecord* call);

 private:
  static constexpr int32_t kFirstBlock = 16;
  static constexpr int32_t kLargestBlock = 256;

  // Record `index` (from 0) into `call`, from the block or the file.
  int ReadRecord(int32_t index, LastCallerRecord* call);

  RecordFile& file_;
  Text name_;
  const HiddenNames& hidden_;
  int32_t records_;
  int32_t position_ = 1;  // counted from the end; 32 bits, so it never wraps
  int count_;
  bool done_;
  std::vector<uint8_t> block_;
  int32_t block_first_ = 0;  // index of the block's first record
  int32_t block_records_ = 0;
  int32_t next_block_ = kFirstBlock;
};

}  // namespace orv
