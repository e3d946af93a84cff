/*
 * Answers questions about the session from the kit's drop file and configuration records, read
 * afresh at each call and copied into plain strings and numbers the door can keep. Most calls only
 * read; MinutesLeftNow also runs the time check, and LogText writes to the node log.
 */
#include "orvane/door/session_info.h"

#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/supervision/log.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/door/session_end.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/platform/line/line_setting.h"
#include "orvane/platform/line/lines.h"
#include "orvane/util/dos_path.h"
#include "orvane/util/strings.h"

namespace orv::session_info {
namespace {

// The node log's line holds the time before the text.
constexpr size_t kLogTextMost = 245;

// A local session or a baud rate of 0 answers false before the environment is read. Otherwise the
// port's line setting decides, and one that does not parse counts as not UTF-8.
bool LineIsUtf8() {
  if (Drop().LocalSession() || Config().BaudRate() == 0) return false;
  const Text value = GetEnvironment(LineSettingName(Config().PortNumber()).c_str());
  LineSetting setting;
  std::string why;
  return ParseLineSetting(value.View(), &setting, &why) && setting.utf8;
}

}  // namespace

orv::Caller CurrentCaller() {
  const DropFileRecord& drop = Drop();
  orv::Caller caller;
  caller.name = drop.UserName().Str();
  caller.real_name = drop.RealName().Str();
  caller.location = drop.UserLocation().Str();
  caller.security = drop.SecurityLevel();
  caller.node = drop.DropNodeNumber();
  caller.ansi = CallerHasAnsi();
  caller.utf8 = LineIsUtf8();
  caller.local = drop.LocalSession();
  caller.phone = drop.PhoneNumber().Str();
  caller.calls = drop.TotalCalls();
  const BoardDropFile& file = StartDropFile();
  if (file.screen_columns > 0) caller.screen_columns = file.screen_columns;
  if (file.screen_rows > 0) {
    caller.screen_rows = file.screen_rows;
  } else if (drop.PageLength() > 0) {
    // Used only when the drop file gives no screen rows: a page length of 24 makes 25 rows.
    caller.screen_rows = drop.PageLength() + 1;
  }
  return caller;
}

orv::BoardInfo CurrentBoard() {
  orv::BoardInfo board;
  board.name = Config().BoardName().Str();
  board.sysop = Config().SysopName().Str();
  return board;
}

std::string DoorDirectory() {
  const std::string home = Config().HomePath().Str();
  return home.empty() ? std::string(".") : DosPathToLinux(home);
}

std::vector<std::string> DoorArguments() {
  std::vector<std::string> words;
  // Word 1 is the node; with QUICK taken the door's words start at 3.
  int first = 2;
  if (Kit().QuickStart) ++first;
  for (int n = first; n <= ParamCount(); ++n) words.push_back(ParamString(n));
  return words;
}

int MinutesLeftNow() {
  // Before the session is built or after it ended, the seconds are read without the check, which
  // could end the session.
  if (!session_end::Ended() && SessionBuilt()) {
    CheckTimeLeft();
    UpdateStatusLine();
  }
  const int32_t seconds = Drop().SecondsLeft();
  // Rounds down: 119 seconds answer 1.
  return seconds > 0 ? seconds / 60 : 0;
}

void LogText(std::string_view text) {
  std::string line(text);
  // One line of the log per piece: nothing of it can start a line of its own.
  for (char& c : line) c = ShownControl(c);
  // 600 characters become lines of 245, 245 and 110; an empty text writes none.
  for (size_t at = 0; at < line.size(); at += kLogTextMost) {
    WriteLog(Text(std::string_view(line).substr(at, kLogTextMost)));
  }
}

}  // namespace orv::session_info
