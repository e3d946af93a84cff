// DOOR32.SYS: eleven lines, the line handed over as an inherited descriptor.
#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/drop_lines.h"

namespace orv {

bool ParseDoor32Sys(std::string_view text, BoardDropFile* out, std::string* error) {
  DropLines d(text, "DOOR32.SYS", 11);
  BoardDropFile f;
  f.format = BoardDropFormat::kDoor32Sys;
  int64_t comm = 0, handle = 0, baud = 0, record = 0, security = 0, minutes = 0, emulation = 0,
          node = 0;
  d.Number(1, "the comm type (0 local, 1 serial, 2 telnet)", 0, 2, &comm);
  const bool local = d.Ok() && comm == 0;
  // Line 2 is the line only when nothing else names it, which the start
  // alone knows: a wrong handle is kept, not refused here. -1 is the board
  // that hands over no socket.
  if (!local) {
    DropLines h(text, "DOOR32.SYS", 2);
    if (!h.Number(2, "the comm or socket handle", -1, 65535, &handle)) {
      f.line.handle_fault = h.Error();
      handle = -1;
    }
  }
  d.Number(3, "the baud rate", 0, INT32_MAX, &baud);
  d.Number(5, "the caller's record number", INT32_MIN, INT32_MAX, &record);
  d.Name(6, "the caller's real name", true, &f.real_name);
  d.Name(7, "the caller's handle", true, &f.user_name);
  d.Number(8, "the security level", 0, 255, &security);
  d.Number(9, "the minutes left", 0, kDropMinutesMost, &minutes);
  d.Number(10, "the emulation (0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 max graphics)", 0, 4,
           &emulation);
  d.Number(11, "the node number", 1, 225, &node);
  if (d.Ok() && f.user_name.empty()) f.user_name = f.real_name;
  if (d.Ok() && f.user_name.empty()) d.Fail(7, "the caller has neither a handle nor a real name");
  if (!d.Ok()) {
    *error = d.Error();
    return false;
  }
  f.security = static_cast<int>(security);
  f.seconds_left = static_cast<int32_t>(minutes * 60);
  f.ansi = emulation >= 1;
  // "Max graphics" promises no more than ANSI for certain.
  constexpr BoardDropFile::Emulation kEmulations[] = {
      BoardDropFile::Emulation::kAscii, BoardDropFile::Emulation::kAnsi,
      BoardDropFile::Emulation::kAvatar, BoardDropFile::Emulation::kRip,
      BoardDropFile::Emulation::kAnsi};
  f.emulation = kEmulations[emulation];
  // Line 4 is the board's software, not its name.
  f.user_key = std::to_string(record);
  f.node = static_cast<int>(node);
  f.line.kind = comm == 0 ? BoardLine::Kind::kLocal
                          : (comm == 1 ? BoardLine::Kind::kSerial : BoardLine::Kind::kSocket);
  f.line.handle = local ? -1 : static_cast<int>(handle);
  f.line.baud = static_cast<int32_t>(baud);
  *out = std::move(f);
  return true;
}

}  // namespace orv
