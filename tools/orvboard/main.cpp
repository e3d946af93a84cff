// orvboard: the sysop's tool for board files.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/orvboard/commands.h"
#include "tools/orvboard/value_text.h"

#if __has_include("show.h")
#include "show.h"
// Set only when the build can find show.h; without it the show branch in main is not compiled and
// the word is handled as an unknown command.
#define ORVBOARD_HAS_SHOW 1
#endif

#ifndef ORVANE_VERSION_TEXT
// A build may define its own text. It must be a string literal, since --version joins it to the
// literal before it at compile time.
#define ORVANE_VERSION_TEXT "1.0Beta"
#endif

namespace {

// One text serves both --help, on standard output, and usage errors, on standard error.
const char kUsage[] =
    "usage: orvboard COMMAND ...\n"
    "  build SOURCE DIR\n"
    "      make the board's binary files in DIR from a readable SOURCE\n"
    "  dump FILE [--kind KIND] [--table]\n"
    "      a board file as the text that builds it again; --kind when the name\n"
    "      does not tell (config, dropfile, strings, lastcall, nodestats,\n"
    "      nodestatus); --table: one line a record (LASTCALL.DAT, BBS<n>.DAT)\n"
    "  addcall DIR|FILE --name NAME [--location TEXT] [--login HH:MM]\n"
    "          [--logout HH:MM] [--baud TEXT] [--node N] [--seconds S] [--up BYTES]\n"
    "          [--down BYTES] [--uploads N] [--downloads N] [--flags WRCcUuDdHL]\n"
    "          [--star | --star-value N] [--unlisted] [--repair]\n"
    "      one more call at the end of LASTCALL.DAT (DIR: DIR/LASTCALL.DAT; a new\n"
    "      file only by that name in a directory that exists); a log that ends in\n"
    "      a part record is refused, --repair cuts the part off first\n"
    "  show FILE [--node N] [--mode ANS|ASC] [--screen]\n"
    "      a display file as the node's caller receives it (--screen: as drawn);\n"
    "      needs ORVANE set to the board's directory\n"
    "  door32 FILE DIR [--node N] [--force] [--utf8]\n"
    "      a board's DOOR32.SYS into DIR/ORVDOOR.<node> and the line fields of\n"
    "      DIR/CONFIG.<node>; prints the line setting, e.g. ORVANE_COM1=fd:5,telnet\n"
    "  screenshot DUMP FILE.svg\n"
    "      a screen dump (ORVANE_SCREEN_DUMP) drawn as an SVG picture\n"
    "  -h, --help  this text     --version  the version\n"
    "Exit codes: 0 done, 1 bad input or a file that cannot be read or written,\n"
    "2 wrong usage.\n";

void PrintUsage(std::FILE* to) {
  std::fputs(kUsage, to);
}

// `detail` is printed straight after `problem`, so a problem that needs a space between them must
// end in one. A null problem prints the usage alone, but with a problem given, detail must not be
// null. Returning 2 lets main pass the wrong-usage exit code on directly.
int Usage(const char* problem, const char* detail) {
  if (problem != nullptr) std::fprintf(stderr, "orvboard: %s%s\n", problem, detail);
  PrintUsage(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before argv[1] is used as a string, because without arguments that entry is null.
  if (argc < 2) return Usage("name a command", "");
  const char* command = argv[1];
  // Only the first argument is looked at here, so in "dump --help" the option goes to DumpCommand.
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (std::strcmp(command, "--version") == 0) {
    std::puts("orvboard (ORVANE Door Kit) " ORVANE_VERSION_TEXT);
    return 0;
  }
  // Commands get their own arguments from index 0, without the program and command names: for
  // "orvboard dump FILE", argc is 3 and DumpCommand receives 1 and FILE. What a command returns
  // becomes the exit code.
  if (std::strcmp(command, "build") == 0) return orv::board::BuildCommand(argc - 2, argv + 2);
  if (std::strcmp(command, "dump") == 0) return orv::board::DumpCommand(argc - 2, argv + 2);
  if (std::strcmp(command, "addcall") == 0) return orv::board::AddCallCommand(argc - 2, argv + 2);
  if (std::strcmp(command, "door32") == 0) return orv::board::Door32Command(argc - 2, argv + 2);
  if (std::strcmp(command, "screenshot") == 0) {
    return orv::board::ScreenshotCommand(argc - 2, argv + 2);
  }
#ifdef ORVBOARD_HAS_SHOW
  // Found whether show.h declares it globally or in the tool's namespace.
  using namespace orv::board;  // NOLINT
  if (std::strcmp(command, "show") == 0) return ShowCommand(argc - 2, argv + 2);
#endif
  // The quoted name is kept in a local string because Usage takes a plain pointer, which has to
  // stay valid until the message is printed.
  std::string shown = "'";
  shown += orv::board::ShownBytes(command);
  shown += "'";
  return Usage("unknown command ", shown.c_str());
}
