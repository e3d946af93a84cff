// The last-callers door: the kit comes up, the listing runs, the kit closes.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/doorkit/core/door_options.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/startup.h"
#include "lastcall/run_last_callers.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/process.h"

#ifndef ORVANE_VERSION_TEXT
// Used only when the build defines no version. It must be a string literal, because --version
// joins it to the literal beside it.
#define ORVANE_VERSION_TEXT "1.0Beta"
#endif

namespace {

constexpr const char* kHelp =
    "usage: lastcall NODE [COUNT | QUICK] [OPTIONS]\n"
    "       lastcall --dropfile PATH [NODE] [COUNT | QUICK]\n"
    "The last-callers listing of an ORVANE board, run by the board as a door.\n"
    "\n"
    "  NODE      the node number, 1 to 225\n"
    "  COUNT     the number of calls to list (default 10)\n"
    "  QUICK     list one call and skip loading the string base\n"
    "  --record  record the caller in the door's own call log and list nothing\n"
    "            (a board's logon event); without an ORVANE board every run\n"
    "            records its caller, then lists\n"
    "  -h, --help  this text     --version  the version\n"
    "%s"
    "\n"
    "The board is found through the environment: ORVANE (the board's home; needed\n"
    "unless --dropfile or --local), ORVANE_COM1 .. ORVANE_COM8 (the caller's line:\n"
    "stdio, fd:N, tty:PATH or tcp:HOST:PORT, options ,telnet ,utf8), ORVANE_CONSOLE,\n"
    "ORVANE_SCREEN_ROWS, ORVANE_SCREEN_DUMP, ORVANE_CLOCK and ORVANE_DRIVE_<letter>.\n"
    "\n"
    "Exit codes: 0 done (also after a lost carrier, a time limit or a missing\n"
    "listing file), 1 a startup error, 9 the node is busy with another door,\n"
    "100 the sysop left with Alt-X, 10 the caller locked out with Alt-L without\n"
    "an ORVANE board (0 on one), a run-time error's number when a file fails,\n"
    "128 + N after signal N. See lastcall(1).\n";

// Only these exact words: no board passes them as a node number, so every
// real argument goes to the startup untouched.
bool PrintProgramInfo(int argc, char** argv) {
  if (argc < 2) return false;
  // Only the first argument is looked at, so --help after a node number is left to the startup.
  const char* arg = argv[1];
  if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
    std::printf(kHelp, orv::kDoorOptionsHelp);
    return true;
  }
  if (std::strcmp(arg, "--version") == 0) {
    std::puts("lastcall (ORVANE Door Kit) " ORVANE_VERSION_TEXT);
    return true;
  }
  return false;
}

// Takes the door's own --record out before the kit sees the words, so it
// never becomes the node or the count. After "--" every word is the door's.
bool TakeRecordOption(int* argc, char** argv) {
  bool record = false;
  int kept = 1;
  bool options = true;
  for (int i = 1; i < *argc; ++i) {
    const std::string_view word = argv[i];
    if (options && word == "--") options = false;
    if (options && word == "--record") {
      record = true;
      continue;
    }
    argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  *argc = kept;
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (PrintProgramInfo(argc, argv)) return 0;
  const bool record_only = TakeRecordOption(&argc, argv);
  orv::SetCommandLine(argc, argv);
  orv::InstallHeapOverflowStop();
  orv::ConsoleStart();
  orv::UartReset();
  orv::DoorStartup();
  if (record_only) orv::RecordCallOnly();
  orv::RunLastCallers();
}
