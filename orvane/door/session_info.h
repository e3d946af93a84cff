// What Door tells about the session: the caller, the minutes left, the node
// log. Free functions over the kit's records, so tests need no started door.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The caller's terminal as the drop file names it.
enum class Emulation : uint8_t { Ascii, Ansi, Avatar, Rip };

// The caller of this session, as the board's drop file gives it.
struct Caller {
  std::string name;  // the name the caller logged in with
  std::string real_name;
  std::string location;
  int security = 0;    // security level
  int node = 0;        // the node the caller is on
  bool ansi = false;   // the caller's terminal takes ANSI colour and cursor codes
  bool utf8 = false;   // the line carries UTF-8 rather than CP437
  bool local = false;  // the sysop at the keyboard, no caller on a line
  // The caller's screen: the drop file's size where it has one, else what
  // the terminal answered (ProbeTerminal), else 80 by 25.
  int columns = 80;
  int rows = 25;
  Emulation emulation = Emulation::Ascii;  // Ascii whenever `ansi` is off
  std::string phone;
  int32_t calls = 0;     // times on
  std::string user_key;  // the caller's record number or key on the board
  std::string board_name;
  std::string sysop_name;
};

namespace session_info {

orv::Caller CurrentCaller();
// Counts the time now (the low-time warning and the time limit act as in a
// key wait), updates the status row, answers whole minutes, never below 0.
int MinutesLeftNow();
// `text` in the node log, controls as "?", a long text on several lines.
void LogText(std::string_view text);

}  // namespace session_info
}  // namespace orv
