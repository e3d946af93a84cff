// The sysop's terminal has fewer rows than the door's 50-line screen: the
// status rows stay on top and the part with the cursor is shown.
#include <gtest/gtest.h>

#include <string>

#include "lastcall/caller_records.h"
#include "tests/e2e_console/pty_terminal.h"
#include "tests/platform/vterm_view.h"

namespace orv::test {
namespace {

constexpr int kTerminalRows = 30;

TEST(SmallTerminalTest, FiftyLinesShowTheStatusAndThePrompt) {
  PtyTerminal terminal(kTerminalRows, 80);
  ASSERT_TRUE(terminal.Ok());
  TestBoard board;
  board.config.SetLineMode25(false);  // the node runs in 50 lines
  board.config.SetLineMode50(true);
  board.drop.SetPageLength(48);
  board.Write();
  board.WriteText("BBS1.DAT", "");
  for (int i = 1; i <= 40; ++i) {
    LastCallerRecord call;
    call.SetNode(1);
    call.SetUserName(Text("Caller " + std::to_string(i)));
    call.SetLoginTime(Text("10:00"));
    call.SetLogoutTime(Text("10:05"));
    call.SetBaudText(Text("9600"));
    call.SetOnlineSeconds(300);
    board.AppendRecord("LASTCALL.DAT", call);
  }
  VtermView view(kTerminalRows, 80);
  std::string at_prompt;
  const RunResult r =
      RunOnTerminal(board, terminal, {"1", "40"}, {{"ORVANE_SCREEN_ROWS", "50"}}, [&] {
        EXPECT_TRUE(terminal.WaitFor("continue", 10000)) << "no prompt drawn";
        terminal.Drain(300);  // the drawing settles while the door waits
        at_prompt = terminal.Drawn();
        terminal.Type("x");
      });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  view.Feed(at_prompt);
  // The status display on top, the prompt below the listing at the
  // terminal's cursor, and the newest call just above the end of the rows.
  EXPECT_NE(view.RowText(1).find("User:Test Caller"), std::string::npos) << view.RowText(1);
  ASSERT_TRUE(view.CursorVisible());
  const std::string cursor_row = view.RowText(view.CursorRow());
  EXPECT_NE(cursor_row.find("Press any key to continue"), std::string::npos) << cursor_row;
  bool oldest_shown = false;
  for (int row = 3; row <= kTerminalRows; ++row) {
    oldest_shown = oldest_shown || view.RowText(row).find("Caller 1 ") != std::string::npos;
  }
  EXPECT_TRUE(oldest_shown) << "the listing's last row is in view";
}

}  // namespace
}  // namespace orv::test
