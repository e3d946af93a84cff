#pragma once

namespace orv {

// The door's main routine; ends the program.
[[noreturn]] void RunLastCallers();
// --record: the caller recorded (see own_call_log.h), nothing listed; ends
// the program with 0.
[[noreturn]] void RecordCallOnly();

}  // namespace orv
