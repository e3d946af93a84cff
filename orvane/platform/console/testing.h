// Hooks for the tests of the sysop's console. Not installed.
#pragma once

#include <string_view>

namespace orv {

// Keys as the keyboard gives them, queued after the waiting ones.
void ConsoleInjectKeys(std::string_view pc_keys);

}  // namespace orv
