// orvboard: the sysop's tool for board files.
#include <cstdio>
#include <cstring>

#include "tools/orvboard/commands.h"

#if __has_include("show.h")
#include "show.h"
#define ORVBOARD_HAS_SHOW 1
#endif

namespace {

int Usage() {
  std::fputs(
      "usage: orvboard build SOURCE DIR       board files from a readable description\n"
      "       orvboard dump FILE [--kind K] [--table]\n"
      "                                       a board file as text (builds back the same)\n"
      "       orvboard addcall DIR|FILE --name NAME ...\n"
      "                                       one more call in LASTCALL.DAT\n"
#ifdef ORVBOARD_HAS_SHOW
      "       orvboard show ...\n"
#endif
      ,
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* command = argv[1];
  if (std::strcmp(command, "build") == 0) return orv::board::BuildCommand(argc - 2, argv + 2);
  if (std::strcmp(command, "dump") == 0) return orv::board::DumpCommand(argc - 2, argv + 2);
  if (std::strcmp(command, "addcall") == 0) return orv::board::AddCallCommand(argc - 2, argv + 2);
#ifdef ORVBOARD_HAS_SHOW
  // Found whether show.h declares it globally or in the tool's namespace.
  using namespace orv::board;  // NOLINT
  if (std::strcmp(command, "show") == 0) return ShowCommand(argc - 2, argv + 2);
#endif
  return Usage();
}
