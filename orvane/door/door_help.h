// How a door on the API is started, for `door --help` and a door started
// with no arguments at all: the kit's words and options, the door's own.
#pragma once

#include <string>

namespace orv {

// What a door says of itself in its usage.
struct DoorInfo {
  std::string name;   // the door's name in the usage; empty: the program's file name
  std::string usage;  // the door's own arguments and options, as lines of text
};

namespace door_help {

// The usage of the door started as `program` (argument 0).
std::string UsageText(const DoorInfo& info, const char* program);
// Before the kit starts: "--help" or "-h" as the first word prints the usage
// and exits 0; no arguments at all print it to standard error and exit 1.
// Any other first word (a node number, the kit's options) starts the door.
void HandleHelp(int argc, char** argv, const DoorInfo& info);

}  // namespace door_help
}  // namespace orv
