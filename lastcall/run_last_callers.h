#pragma once

namespace orv {

// The door's main routine; ends the program.
[[noreturn]] void RunLastCallers();

}  // namespace orv
