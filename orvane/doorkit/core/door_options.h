// The kit's own options on a door's command line (--dropfile, --local,
// --name, --door-dir, --utf8, --line, --log, --store), taken out so the door's arguments keep their
// places: argument 1 the node, argument 2 the door's own.
#pragma once

#include <string>
#include <vector>

namespace orv {

struct DoorOptions {
  std::string drop_file;  // --dropfile / -D: another board's drop file
  bool local = false;     // --local / -L: the sysop at the console, no board
  std::string name;       // --name: the caller's name in a local session
  std::string door_dir;   // --door-dir: the door's directory without a board
  bool utf8 = false;      // --utf8 or ORVANE_UTF8=1: the line carries UTF-8
  std::string line;       // --line: the caller's line, as ORVANE_COM<n> writes it
  std::string log;        // --log: where a failed start is written
  std::string store;      // --store: the door's store, a file or a server's URL
  std::string error;      // the first bad option, for the startup's message

  bool HasDropFile() const { return !drop_file.empty(); }
};

// The options of this run, as SetCommandLine found them.
DoorOptions& Options();

// Splits `args` (argument 0 first) into the kit's options and the rest, in
// order. "--" ends the options; every word after it is the door's.
std::vector<std::string> TakeDoorOptions(const std::vector<std::string>& args,
                                         DoorOptions* options);

// The options as lastcall --help and the manual list them.
extern const char* const kDoorOptionsHelp;
// --store, for the help of doors on the door API.
extern const char* const kDoorStoreHelp;

}  // namespace orv
