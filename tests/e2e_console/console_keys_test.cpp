// The door run on a pseudo-terminal as the sysop's console: keys typed there
// reach the key routines as the PC keyboard's, and the final screen is dumped.
#include <gtest/gtest.h>

#include <string>

#include "lastcall/caller_records.h"
#include "tests/e2e_console/pty_terminal.h"

namespace orv::test {
namespace {

constexpr uint8_t kNormal = 0x1F;   // white on blue, the board's status colours
const char kPrompt[] = "continue";  // the end of the press-a-key prompt

class ConsoleKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(terminal_.Ok());
    board_.drop.SetTimeLeftBase("12:00:00");
    board_.Write();
    NodeStatsRecord stats;
    board_.AppendRecord("BBS1.DAT", stats);
    board_.WriteText("LASTCALL.DAT", "");
  }

  // Waits for the final prompt, then types `keys`.
  RunResult RunTyping(const std::string& keys, std::map<std::string, std::string> env = {}) {
    return RunOnTerminal(board_, terminal_, {"1"}, std::move(env), [&] {
      EXPECT_TRUE(terminal_.WaitFor(kPrompt, 10000)) << "no prompt drawn";
      terminal_.Type(keys);
    });
  }

  TestBoard board_;
  PtyTerminal terminal_;
};

TEST_F(ConsoleKeysTest, FinalPromptEndsOnAKey) {
  const RunResult r = RunTyping("x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const ScreenDump dump = board_.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  // The status rows, cell by cell.
  std::string row1 = " User:Test Caller";
  row1.resize(36, ' ');
  row1 += "     Time:        60        Flags: [Ascqf-] ";
  EXPECT_EQ(dump.Row(1), row1);
  std::string location = " Location:Testville";
  location.resize(40, ' ');
  const std::string row2 = dump.Row(2);
  EXPECT_EQ(row2.substr(0, 54), location + " Heap memory: ");
  EXPECT_NE(row2.find("k", 54), std::string::npos);
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(dump.Attr(x, 1), kNormal) << "row 1 column " << x;
    EXPECT_EQ(dump.Attr(x, 2), kNormal) << "row 2 column " << x;
  }
}

TEST_F(ConsoleKeysTest, SessionEndingKeys) {
  const struct {
    const char* keys;
    int exit_code;
    const char* reason;
  } cases[] = {
      {"\x1bx", 100, "Sysop exit."},
      {"\x1bh", 0, "Sysop hangup."},
  };
  for (const auto& c : cases) {
    PtyTerminal terminal;
    ASSERT_TRUE(terminal.Ok());
    const RunResult r = RunOnTerminal(board_, terminal, {"1"}, {}, [&] {
      EXPECT_TRUE(terminal.WaitFor(kPrompt, 10000)) << c.reason;
      terminal.Type(c.keys);
    });
    EXPECT_EQ(r.exit_code, c.exit_code) << c.reason << r.err;
    EXPECT_NE(board_.ReadScreenDump().FindRow(c.reason), 0) << c.reason;
  }
}

TEST_F(ConsoleKeysTest, AltLOnlyAnswersTheKeyInASessionNotLogged) {
  const RunResult r = RunTyping("\x1bl");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(PathExists(board_.Path("BLACKLIS.TXT")));
  const ScreenDump dump = board_.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  EXPECT_EQ(dump.FindRow("User lockout."), 0);
}

TEST_F(ConsoleKeysTest, F10TwiceThenPgDn) {
  // F10 keeps the prompt waiting; PgDn takes five minutes and answers it.
  const RunResult r = RunTyping("\x1b[21~\x1b[21~\x1b[6~");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const ScreenDump dump = board_.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  EXPECT_NE(dump.Row(1).find("Time:        55 "), std::string::npos) << dump.Row(1);
  EXPECT_EQ(dump.Attr(1, 1), kNormal);
  EXPECT_EQ(dump.Row(2).substr(0, 19), " Location:Testville");
}

TEST_F(ConsoleKeysTest, IdleLimitEndsWithUserTimeout) {
  const RunResult r =
      RunOnTerminal(board_, terminal_, {"1"}, {{"ORVANE_CLOCK", "2026-12-22T12:00:00*600"}}, [] {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const ScreenDump dump = board_.ReadScreenDump();
  EXPECT_NE(dump.FindRow("User timeout"), 0) << dump.Text();
}

}  // namespace
}  // namespace orv::test
