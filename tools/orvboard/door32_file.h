// DOOR32.SYS, the drop file boards hand to native doors: eleven lines, read
// into a record with each bad line named by its number.
#pragma once

#include <cstdint>
#include <string>

namespace orv::board {

struct Door32 {
  int comm_type = 0;  // 0 local, 1 serial, 2 telnet
  int handle = -1;    // the inherited descriptor of the caller's line
  int32_t baud = 0;
  std::string board;   // the board's name and version
  int32_t record = 0;  // the caller's record number
  std::string real_name;
  std::string handle_name;
  int security = 0;
  int32_t minutes = 0;
  int emulation = 0;  // 0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 max graphics
  int node = 0;
};

// False with "line N: why" lines in `errors` when the text is not a DOOR32.SYS.
// Lines end in LF or CR LF; lines after the eleventh are ignored.
bool ParseDoor32(const std::string& text, Door32* out, std::string* errors);

}  // namespace orv::board
