/*
 * Builds the usage text of a door and, when the command line asks for it or holds nothing to start
 * with, prints it and exits the process. HandleHelp decides between that and returning to let the
 * door start; UsageText joins the door's own lines with the kit's option texts.
 */
#include "orvane/door/door_help.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvane/doorkit/core/door_options.h"
#include "orvane/platform/dos/environment.h"

namespace orv::door_help {
namespace {

std::string ProgramName(const char* program) {
  // "/bbs/doors/trivia" gives "trivia"; a name without "/" is kept whole, and a missing or empty
  // one becomes "door".
  if (program == nullptr || *program == '\0') return "door";
  const char* slash = std::strrchr(program, '/');
  return slash != nullptr ? slash + 1 : program;
}

}  // namespace

std::string UsageText(const DoorInfo& info, const char* program) {
  const std::string name = info.name.empty() ? ProgramName(program) : info.name;
  std::string text = "usage: " + name + " NODE [ARGUMENTS]\n" + "       " + name +
                     " --dropfile PATH [NODE] [ARGUMENTS]\n" + "       " + name +
                     " --local [ARGUMENTS]\n" +
                     "A door of a bulletin-board system, started by the board (ORVANE Door Kit).\n";
  if (!info.usage.empty()) {
    text += "\n" + info.usage;
    // The text that follows opens with a line break of its own, so closing the door's last line
    // here makes a blank line between the two.
    if (text.back() != '\n') text += '\n';
  }
  text +=
      "\n"
      "  NODE         the node number, 1 to 225 (with --dropfile: the file's)\n"
      "  ARGUMENTS    the door's own, after the node\n"
      "  -h, --help   this text\n";
  text += kDoorOptionsHelp;
  text += kDoorStoreHelp;
  text +=
      "\n"
      "The board is found through the environment: ORVANE (the board's home; needed\n"
      "unless --dropfile or --local), ORVANE_COM1 .. ORVANE_COM8 (the caller's line).\n";
  return text;
}

void HandleHelp(int argc, char** argv, const DoorInfo& info) {
  // argc can be 0, and then argv[0] is null or must not be relied on.
  const char* program = argc > 0 ? argv[0] : nullptr;
  // A board that names its drop file in BBSDEV_DRP may pass no word at all.
  if (argc < 2 && GetEnvironment("BBSDEV_DRP").Empty()) {
    std::fputs(UsageText(info, program).c_str(), stderr);
    std::exit(1);
  }
  // Only these exact words: no board passes them as a node.
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(UsageText(info, program).c_str(), stdout);
    std::fflush(stdout);
    std::exit(0);
  }
}

}  // namespace orv::door_help
