// The backwards walk over the call log: newest record first, skipping
// unlisted and hidden calls, until enough calls are found.
#pragma once

#include <cstdint>

#include "lastcall/caller_records.h"
#include "lastcall/list_config.h"
#include "platform/dos_files.h"
#include "util/text.h"

namespace orv {

class CallLogWalk {
 public:
  // `file` is open for 170-byte records; `name` names it in a run-time error.
  // The newest record is always examined, so a count of 0 or less still
  // lists at most one call.
  CallLogWalk(RecordFile& file, const Text& name, int count, const HiddenNames& hidden);

  // The next call to list; false when the walk is over. Only the records
  // examined are read, so the walk's cost does not grow with the file.
  bool Next(LastCallerRecord* call);

 private:
  RecordFile& file_;
  Text name_;
  const HiddenNames& hidden_;
  int32_t records_;
  int32_t position_ = 1;  // counted from the end; 32 bits, so it never wraps
  int count_;
  bool done_;
};

}  // namespace orv
