// The console on a real pseudo-terminal: raw mode on and off, drawing, keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"
#include "tests/platform/vterm_view.h"
#include "tests/support/process_runner.h"
#include "tests/support/screen_dump.h"

namespace orv {
namespace {

using test::VtermView;

// The test plays the terminal on the master side, while the console opens the slave by the name in
// ORVANE_CONSOLE. The slave is also held open here, so the line settings can be read before,
// during and after a run.
class ConsolePtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_name_ = ptsname(master_);
    // The size and the environment have to be in place before a test calls ConsoleStart, which
    // picks the terminal and its row count from them.
    SetSize(25, 80);
    slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    setenv("ORVANE_CONSOLE", slave_name_.c_str(), 1);
    unsetenv("ORVANE_SCREEN_ROWS");
    setenv("ORVANE_SCREEN_DUMP", (dir_ / "dump.txt").c_str(), 1);
  }
  void TearDown() override {
    // The console stops while both ends are still open, so it can put the terminal back; keys left
    // in the queue would otherwise reach the next test.
    ConsoleStop();
    while (ConsoleKeyPressed()) ConsoleReadKey();
    unsetenv("ORVANE_CONSOLE");
    unsetenv("ORVANE_SCREEN_DUMP");
    unsetenv("ORVANE_SCREEN_ROWS");
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  void SetSize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // All the console has written so far.
  std::string Drain() {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    // Output counts as finished after 100 ms of silence. The wait also covers bytes still on their
    // way through the terminal.
    while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // What is written to the master arrives at the slave as keyboard input.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Line settings belong to the terminal and not to a descriptor, so slave_ shows what the console
  // set through its own.
  termios Now() {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  test::TempDir dir_;
  // -1 means not open, which lets TearDown run after a failed SetUp or after a test that closed
  // the master itself.
  int master_ = -1, slave_ = -1;
  std::string slave_name_;
  termios before_{};
};

TEST_F(ConsolePtyTest, RawWhileRunningAndRestoredAfter) {
  ConsoleStart();
  ASSERT_TRUE(ConsoleDrawn());
  EXPECT_GE(ConsolePollFd(), 0);
  const termios raw = Now();
  // Without these flags keys come one by one and unechoed, Ctrl-C is a byte instead of a signal,
  // Ctrl-S does not stop output, and Enter stays a carriage return.
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);

  ConsoleStop();
  EXPECT_FALSE(ConsoleDrawn());
  EXPECT_EQ(ConsolePollFd(), -1);
  const termios after = Now();
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_cflag, before_.c_cflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc), 0);
}

TEST_F(ConsolePtyTest, RowsFollowTheTerminalUnlessSet) {
  SetSize(60, 132);
  ConsoleStart();
  // A terminal of 60 rows gives a 50-row screen and one of 49 falls back to 25. ORVANE_SCREEN_ROWS
  // wins over the size, as the second start shows.
  EXPECT_EQ(Screen().Rows(), 50);
  ConsoleStop();
  setenv("ORVANE_SCREEN_ROWS", "25", 1);
  ConsoleStart();
  EXPECT_EQ(Screen().Rows(), 25);
  ConsoleStop();
  unsetenv("ORVANE_SCREEN_ROWS");
  SetSize(49, 80);
  ConsoleStart();
  EXPECT_EQ(Screen().Rows(), 25);
}

TEST_F(ConsolePtyTest, DrawsTheModelAndLeavesItVisible) {
  ConsoleStart();
  VtermView vt(25, 80);
  Screen().SetTextAttr(0x1E);
  Screen().WriteLn(Text("Hello sysop"));
  // Three box-drawing bytes of the PC character set. The middle one, CDh, must reach the terminal
  // as U+2550, and the cursor ends in column 4.
  Screen().Write(Text("\xc9\xcd\xbb"));
  ConsoleFlush();
  vt.Feed(Drain());
  EXPECT_EQ(vt.RowText(1).substr(0, 11), "Hello sysop");
  EXPECT_EQ(vt.Char(2, 2), U'\u2550');
  EXPECT_EQ(VtermView::Index(vt.Cell(1, 1).bg), 4);  // PC blue is ANSI 4
  EXPECT_EQ(vt.CursorRow(), 2);
  EXPECT_EQ(vt.CursorColumn(), 4);

  Screen().GotoXY(1, 25);
  Screen().Write(Text("Last line"));
  ConsoleStop();
  vt.Feed(Drain());
  // The 25-row screen fills the terminal, so the line below scrolled it by one.
  EXPECT_EQ(vt.RowText(24).substr(0, 9), "Last line");
  EXPECT_EQ(vt.CursorRow(), 25);
  EXPECT_EQ(vt.CursorColumn(), 1);
  EXPECT_TRUE(vt.CursorVisible());

  // The dump holds the screen model, not the terminal, so here the last line is still in row 25
  // although the terminal has scrolled.
  const test::ScreenDump dump = test::ParseScreenDump(test::ReadFile(dir_ / "dump.txt"));
  ASSERT_TRUE(dump.valid);
  EXPECT_EQ(dump.TrimmedRow(1), "Hello sysop");
  EXPECT_EQ(dump.TrimmedRow(25), "Last line");
  EXPECT_EQ(dump.Attr(1, 1), 0x1E);
}

TEST_F(ConsolePtyTest, ResizeRedrawsEverything) {
  ConsoleStart();
  Screen().Write(Text("Kept"));
  ConsoleFlush();
  // The first drawing is thrown away, so the next Drain holds nothing but the redraw.
  Drain();
  SetSize(30, 100);
  raise(SIGWINCH);  // the pty is not our controlling terminal: no signal of its own
  ConsoleFlush();
  // An empty terminal of the new size shows "Kept" only if the redraw sends the old text again,
  // not just what changed.
  VtermView fresh(30, 100);
  const std::string redraw = Drain();
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  fresh.Feed(redraw);
  EXPECT_EQ(fresh.RowText(1).substr(0, 5), "Kept ");
}

TEST_F(ConsolePtyTest, KeysArriveAsThePcGivesThem) {
  ConsoleStart();
  // In order: Up, x, PgDn, Ctrl-C, F1, Alt-X and Backspace. Extended keys are read as two values,
  // so Up is 0 and then 72, and DEL comes back as 8.
  Type("\x1b[Ax\x1b[6~\x03\x1bOP\x1bx\x7f");
  const int want[] = {0, 72, 'x', 0, 81, 3, 0, 59, 0, 45, 8};
  for (int k : want) EXPECT_EQ(ConsoleReadKey(), k);
  EXPECT_FALSE(ConsoleKeyPressed());

  // A lone ESC is the ESC key once the short wait has passed.
  Type("\x1b");
  EXPECT_EQ(ConsoleReadKey(), 27);

  // Injected keys queue after the typed ones.
  Type("a");
  pollfd p{ConsolePollFd(), POLLIN, 0};
  // Waits until the byte has arrived, and ConsolePump then moves it into the queue. Without both
  // steps the injected b could get in front of the typed a.
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  ConsolePump();
  ConsoleInjectKeys("b");
  EXPECT_EQ(ConsoleReadKey(), 'a');
  EXPECT_EQ(ConsoleReadKey(), 'b');
}

TEST_F(ConsolePtyTest, KeyTestDoesNotTakeTheKey) {
  ConsoleStart();
  Type("q");
  pollfd p{ConsolePollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_TRUE(ConsoleKeyPressed());
  EXPECT_TRUE(ConsoleKeyPressed());
  EXPECT_EQ(ConsoleReadKey(), 'q');
  EXPECT_FALSE(ConsoleKeyPressed());
}

TEST_F(ConsolePtyTest, HungUpTerminalEndsTheWait) {
  ConsoleStart();
  // Closing the master hangs up the slave. The blocked read then has to return 0 and the console
  // has to give up drawing, instead of waiting for a key that cannot come.
  close(master_);
  master_ = -1;
  EXPECT_EQ(ConsoleReadKey(), 0);
  EXPECT_FALSE(ConsoleDrawn());
}

TEST(ConsoleHeadless, NoTerminalNeverWaits) {
  setenv("ORVANE_CONSOLE", "none", 1);
  ConsoleStart();
  EXPECT_FALSE(ConsoleDrawn());
  EXPECT_EQ(ConsolePollFd(), -1);
  EXPECT_FALSE(ConsoleKeyPressed());
  // 0 from an empty queue looks like the first half of an extended key; ConsoleKeyPressed tells
  // the two apart.
  EXPECT_EQ(ConsoleReadKey(), 0);
  // Three bytes make two keys: Alt-X as 0 and 45, then a. The literal is split because a is a hex
  // digit and would join the escape before it.
  ConsoleInjectKeys(
      std::string("\0\x2d"
                  "a",
                  3));
  EXPECT_TRUE(ConsoleKeyPressed());
  EXPECT_EQ(ConsoleReadKey(), 0);
  EXPECT_EQ(ConsoleReadKey(), 45);
  EXPECT_EQ(ConsoleReadKey(), 'a');
  EXPECT_FALSE(ConsoleKeyPressed());
  ConsoleStop();
  unsetenv("ORVANE_CONSOLE");
}

// A regular file opens without trouble but is no terminal, so the console has to run without one.
TEST(ConsoleHeadless, ADevicePathThatIsNoTerminalGivesNone) {
  test::TempDir dir;
  test::WriteFile(dir / "plain", "x");
  setenv("ORVANE_CONSOLE", (dir / "plain").c_str(), 1);
  ConsoleStart();
  EXPECT_FALSE(ConsoleDrawn());
  ConsoleStop();
  unsetenv("ORVANE_CONSOLE");
}

}  // namespace
}  // namespace orv
