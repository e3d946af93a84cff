// Sleep, PageSysop and AddMinutes: waits that keep the session supervised
// while they read no keys, and the caller's time changed as PgUp/PgDn do.
#include "orvane/door/session_wait.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"
#include "orvane/platform/console/testing.h"
#include "orvane/platform/dos/testing.h"
#include "orvane/util/clock.h"
#include "orvane/util/testing.h"
#include "tests/api_input/api_input_fixture.h"
#include "tests/support/pty.h"

namespace orv::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kPgUp = 73;

class SessionWaitTest : public ApiInputTest {
 protected:
  void TearDown() override {
    ClockReset();
    ApiInputTest::TearDown();
  }
  // The clock from the session's start, `speed` times faster.
  static void FastClock(int speed) {
    ASSERT_TRUE(ClockConfigure("2026-12-22T12:30:00*" + std::to_string(speed)));
  }
  std::string Log() const { return ReadFile(dir_.Path() + "/LOG3.TXT"); }
  // Runs `wait` and answers whether the session ended in it.
  template <typename F>
  static bool Ends(F&& wait) {
    try {
      wait();
    } catch (const TerminateSignal&) {
      return true;
    }
    return false;
  }
};

TEST_F(SessionWaitTest, SleepEndsWhenTheCallerHangsUp) {
  Session().CarrierWatch = true;
  auto hang_up = std::async(std::launch::async, [this] {
    std::this_thread::sleep_for(milliseconds(200));
    caller_.CloseCaller();
  });
  // Far longer than the test may take: only the hang-up ends it.
  EXPECT_TRUE(Ends([] { api::Sleep(minutes(10)); }));
  hang_up.wait();
  EXPECT_TRUE(Drop().CarrierLost());
}

TEST_F(SessionWaitTest, SleepEndsAtTheTimeLimit) {
  Session().TimeLimitOn = true;
  Session().SecondsAllowed = 120;
  FastClock(600);  // two minutes of the caller's in a fifth of a second
  EXPECT_TRUE(Ends([] { api::Sleep(minutes(60)); }));
  EXPECT_LT(Drop().SecondsLeft(), 1);
  EXPECT_FALSE(Drop().CarrierLost());
}

TEST_F(SessionWaitTest, SleepRunsOutOnTheClockAndLeavesTheKeys) {
  caller_.Send("ab\x1b[A");
  ConsoleInjectKeys("s" + Ext(kPgUp) + Ext(72));  // a key, a hot key, an arrow
  const int32_t allowed = Session().SecondsAllowed;
  FastClock(600);
  EXPECT_FALSE(Ends([] { api::Sleep(minutes(1)); }));  // a tenth of a second
  EXPECT_EQ(Session().SecondsAllowed, allowed + 300) << "the hot key acted meanwhile";
  std::vector<Key> keys;
  for (int i = 0; i < 5; ++i) keys.push_back(api::GetKey());
  const std::vector<Key> expected = {Char('s', true), Named(Key::Code::Up, true), Char('a'),
                                     Char('b'), Named(Key::Code::Up)};
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(api::KeyReady().has_value());
}

TEST_F(SessionWaitTest, APageTheSysopAnswersWithAChat) {
  for (uint8_t key : {kF1, kF2, kF3}) {
    SCOPED_TRACE(static_cast<int>(key));
    Drop().SetSysopChatted(false);
    // The sysop's chat key, then ESC ends the chat (the split chat on F3).
    ConsoleInjectKeys(Ext(key) + "\x1b");
    EXPECT_EQ(api::PageSysop("a question", {.wait = minutes(10)}), PageAnswer::Chatted);
    // Line chat marks the record; both chats answer the request.
    EXPECT_EQ(Drop().SysopChatted(), key != kF3);
    EXPECT_FALSE(Drop().ChatRequested());
    EXPECT_NE(Screen().RowText(2).Sub(0, 7), " Page: ") << "the page is off the status row";
  }
  EXPECT_NE(Log().find("Paged the sysop: a question"), std::string::npos) << Log();
}

TEST_F(SessionWaitTest, APageNobodyAnswersTimesOut) {
  caller_.Send("k");
  ConsoleInjectKeys(Ext(kPgUp));  // a hot key is no answer
  const int32_t allowed = Session().SecondsAllowed;
  EXPECT_EQ(api::PageSysop("need\x01help", {.wait = milliseconds(300)}), PageAnswer::TimedOut);
  EXPECT_EQ(Session().SecondsAllowed, allowed + 300);
  EXPECT_FALSE(Drop().SysopChatted());
  // The page stays for the sysop to see: the name blinks, row 2 says why.
  EXPECT_TRUE(Drop().ChatRequested());
  EXPECT_EQ(Screen().RowText(2), Text(" Page: need?help") + Text(64, ' '));
  EXPECT_EQ(Screen().AttrAt(1, 2), kHighlight);
  EXPECT_EQ(Screen().AttrAt(7, 1), kHighlight);
  EXPECT_NE(Log().find("Paged the sysop: need?help"), std::string::npos) << Log();
  EXPECT_EQ(api::GetKey(), Char('k'));
}

TEST_F(SessionWaitTest, APageRingsTheSysopsTerminalAsItWaits) {
  PtyPair pty;
  if (!OpenPtyPair(25, 80, &pty)) GTEST_SKIP() << "no pseudo-terminal";
  setenv("ORVANE_CONSOLE", pty.slave_path.c_str(), 1);
  setenv("ORVANE_SCREEN_ROWS", "25", 1);
  // What the console draws, read as it comes: the terminal never fills.
  std::string drawn;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buf[4096];
    pollfd p{pty.master, POLLIN, 0};
    while (!stop || poll(&p, 1, 0) > 0) {
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(pty.master, buf, sizeof buf);
      if (n <= 0) break;
      drawn.append(buf, static_cast<size_t>(n));
    }
  });
  ConsoleStart();
  // Twelve and a half seconds of the clock: a ring at the start, after five
  // and after ten.
  FastClock(10);
  const PageAnswer answer = api::PageSysop("hello", {.wait = milliseconds(12500)});
  ConsoleStop();
  unsetenv("ORVANE_CONSOLE");
  unsetenv("ORVANE_SCREEN_ROWS");
  stop = true;
  reader.join();
  close(pty.slave);
  close(pty.master);
  EXPECT_EQ(answer, PageAnswer::TimedOut);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\a'), 3);
}

TEST_F(SessionWaitTest, APageEndsWithTheSession) {
  Session().CarrierWatch = true;
  caller_.CloseCaller();
  EXPECT_TRUE(Ends([] { api::PageSysop("hello", {.wait = minutes(10)}); }));
}

TEST_F(SessionWaitTest, AddMinutesGivesAndTakesTimeAsPgUpAndPgDn) {
  const struct {
    int32_t allowed;
    int minutes;
    int32_t after;
  } cases[] = {
      {3600, 10, 4200},
      {3600, -5, 3300},
      {3600, 0, 3600},
      {2147483000, 100, 2147483647},  // no wrap into a negative allowance
      {-2147483000, -100, INT32_MIN},
      {100, 2147483647, 2147483647},
  };
  for (const auto& c : cases) {
    Session().SecondsAllowed = c.allowed;
    api::AddMinutes(c.minutes);
    EXPECT_EQ(Session().SecondsAllowed, c.after) << c.allowed << " " << c.minutes;
    // Counted at once: the drop record and the status row show it.
    EXPECT_EQ(Drop().SecondsLeft(), c.after);
  }
  Session().SecondsAllowed = 3600;
  api::AddMinutes(-15);
  EXPECT_EQ(Screen().RowText(1).Sub(46, 10), Text("        45"));
}

TEST_F(SessionWaitTest, TakingTheLastMinutesEndsTheSession) {
  Session().TimeLimitOn = true;
  Session().SecondsAllowed = 600;
  EXPECT_FALSE(Ends([] { api::AddMinutes(-9); }));
  EXPECT_EQ(Drop().SecondsLeft(), 60);
  EXPECT_TRUE(Ends([] { api::AddMinutes(-1); }));
}

}  // namespace
}  // namespace orv::test
