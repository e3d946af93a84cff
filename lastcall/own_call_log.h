// The door's own call log and node statistics, kept when it runs without an
// ORVANE board (another board's drop file): the board files' formats, in
// the door's directory, so the listing and orvboard read them as a board's.
#pragma once

#include <string>

#include "lastcall/caller_records.h"
#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/util/text.h"

namespace orv {

// True when this run keeps the log itself: not on an ORVANE board (whose
// board writes its own files), not a local try-out (which writes nothing).
bool KeepsOwnCallLog();

// The call of `caller` on `node`, begun at `start` (HH:MM or HH:MM:SS). No
// drop file says when the call began, so it is recorded as lasting 0:00
// (logout time = login time). A remote line's rate is `rate`; a local
// caller's is "Local". The caller's transfer figures, where the format
// carries them, fill the counts and byte columns; the action letters stay
// off, since no drop file says what this call did.
LastCallerRecord CallOfDropFile(const BoardDropFile& caller, int node, const Text& start,
                                int32_t rate);

// Appends `call` to the log at `path` (created when missing) under a lock:
// a trailing part record is cut off first, a short write cut back, so the
// file always holds whole records. False with the reason in `why`.
bool AppendCall(const std::string& path, const LastCallerRecord& call, std::string* why);

// Adds one call to `Calls` of the node statistics at `path` (created when
// missing: zeros), under a lock; the other figures are the board's and no
// drop file gives them per call. False with the reason in `why`; the file
// is then as it was.
bool CountNodeCall(const std::string& path, std::string* why);

// Records this run's caller (StartDropFile) in the door's directory when
// KeepsOwnCallLog; a failure is a note for the sysop, never the caller's.
void RecordOwnCall();

}  // namespace orv
