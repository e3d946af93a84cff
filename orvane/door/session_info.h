// What Door tells about the session: the caller, the minutes left, the node
// log. Free functions over the kit's records, so tests need no started door.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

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
  std::string phone;   // empty where the drop file has none
  int calls = 0;       // times on; 0 where the drop file has none
  // The caller's screen: the drop file's where it says, else 80 columns and
  // the page length's rows and one (the prompt's row).
  int screen_columns = 80;
  int screen_rows = 25;
};

// The board the door runs on: its settings, or a door without a board's
// built-in ones with the names its drop file gives.
struct BoardInfo {
  std::string name;   // "ORVANE Door Kit" where nothing names it
  std::string sysop;  // "Sysop" where nothing names him
};

namespace session_info {

orv::Caller CurrentCaller();
orv::BoardInfo CurrentBoard();
// The door's directory as a Linux path: --door-dir, the working directory
// without a board (".") or the board's home.
std::string DoorDirectory();
// The words after the node on the command line, the kit's options taken out
// (and QUICK where the kit took it).
std::vector<std::string> DoorArguments();
// Counts the time now (the low-time warning and the time limit act as in a
// key wait), updates the status row, answers whole minutes, never below 0.
int MinutesLeftNow();
// `text` in the node log, controls as "?", a long text on several lines.
void LogText(std::string_view text);

}  // namespace session_info
}  // namespace orv
