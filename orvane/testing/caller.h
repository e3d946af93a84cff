// The caller a test gives a door, and that caller written as a board writes
// it: DOOR32.SYS, DOOR.SYS, DORINFO<n>.DEF, CHAIN.TXT or BBSDEV.DRP.
#pragma once

#include <cstdint>
#include <string>

namespace orv::testing {

struct Caller {
  std::string name = "Test Caller";  // CP437, as the kit's texts are
  std::string location = "Testville";
  int minutes = 60;
  bool ansi = true;
  bool utf8 = false;  // the caller's terminal takes UTF-8
  int columns = 80;
  int rows = 25;
  int node = 1;
};

enum class DropFormat : uint8_t { Door32Sys, DoorSys, DorInfo, ChainTxt, BbsDevDrp };

// "DOOR32.SYS", "DOOR.SYS", "DORINFO<node>.DEF", "CHAIN.TXT", "BBSDEV.DRP".
std::string DropFileName(DropFormat format, int node);

// How the caller's line reaches the door, as the file tells it.
struct DropLine {
  bool socket = true;  // a socket handle; else the door's standard streams
  int handle = 3;      // the descriptor the door inherits the socket on
  // The moment the door's clock starts at, as Unix seconds (UTC): a
  // BBSDEV.DRP's deadline is the caller's minutes after it.
  int64_t start_utc = 0;
};

// The file's whole text, lines ended in CR LF.
std::string DropFileText(DropFormat format, const Caller& caller, const DropLine& line);

}  // namespace orv::testing
