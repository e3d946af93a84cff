// Warnings that come while a line is typed (the low time, the idle limit's
// minute before) draw the half-typed text after them at once, not at the next
// key; the idle limit is the door's to set.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/testing.h"
#include "orvane/platform/dos/testing.h"
#include "orvane/util/clock.h"
#include "orvane/util/testing.h"
#include "tests/api_input/api_input_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kIdleWords = "Still there? Press a key, or the call ends in a minute.";

class WaitWarningTest : public ApiInputTest {
 protected:
  // Watches what the caller receives until `after` is followed by `then`;
  // sends `keys` then, or, when it never comes, after 20 s (so the line ends
  // and the test fails on `seen_`).
  void AnswerWhenSeen(const std::string& after, const std::string& then, const std::string& keys) {
    watcher_ = std::thread([this, after, then, keys] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < end) {
        received_ += caller_.Receive(50);
        const size_t at = received_.find(after);
        if (at != std::string::npos &&
            received_.find(then, at + after.size()) != std::string::npos) {
          seen_ = true;
          break;
        }
      }
      if (!keys.empty()) caller_.Send(keys);
    });
  }

  void TearDown() override {
    if (watcher_.joinable()) watcher_.join();
    ClockReset();
    ApiInputTest::TearDown();
  }

  std::thread watcher_;
  std::string received_;
  std::atomic<bool> seen_{false};
};

TEST_F(WaitWarningTest, TheLowTimeWarningThatComesWhileWaitingRedrawsTheTypedText) {
  // A clock minute a real second; the warning comes at 12:31, with no key.
  ASSERT_TRUE(ClockConfigure("2026-12-22T12:30:30*60"));
  Session().TimeWarned = false;
  Session().SecondsAllowed = 200;
  caller_.Send("ab");
  AnswerWhenSeen("Your line: ab\r\n", "\r\nYour line: ab", "c\r");
  EXPECT_EQ(api::InputLine("Your line: ", 20), "abc");
  watcher_.join();
  EXPECT_TRUE(Session().TimeWarned);
  EXPECT_TRUE(seen_) << "the typed text waited for the next key: " << received_;
}

TEST_F(WaitWarningTest, TheIdleWarningComesAMinuteBeforeTheEndAndRedrawsTheText) {
  // Limit 3: minutes counted at 12:30 (the wait's first look), 12:31, 12:32
  // (the warning) and 12:33 (the end).
  ASSERT_TRUE(ClockConfigure("2026-12-22T12:30:30*30"));
  SetIdleLimit(3, true);
  caller_.Send("ab");
  AnswerWhenSeen(kIdleWords, "\r\nGo: ab", "");
  int code = -1;
  try {
    api::InputLine("Go: ", 20);
  } catch (const TerminateSignal& signal) {
    code = signal.code;
  }
  watcher_.join();
  EXPECT_EQ(code, 0) << "the idle limit did not end the call";
  EXPECT_TRUE(seen_) << received_;
}

TEST_F(WaitWarningTest, AKeyAfterTheIdleWarningKeepsTheCall) {
  ASSERT_TRUE(ClockConfigure("2026-12-22T12:30:30*30"));
  SetIdleLimit(3, true);
  caller_.Send("ab");
  AnswerWhenSeen(kIdleWords, "\r\nGo: ab", "c\r");
  EXPECT_EQ(api::InputLine("Go: ", 20), "abc");
  watcher_.join();
  EXPECT_TRUE(seen_) << received_;
}

// The count minute by minute on a clock that stands still between looks: a
// key waits at each look, so each look counts the minute and answers it.
TEST_F(WaitWarningTest, TheIdleCountWarnsAtTheLimitsMinuteAndEndsAtTheNext) {
  for (const bool warning : {true, false}) {
    SCOPED_TRACE(warning ? "warned" : "unwarned");
    ClockSetManual(ClockTime{2026, 12, 22, 12, 30, 0, 0});
    SetIdleLimit(3, warning);
    IdleCount count;
    count.remembered_minute = 30;
    std::string answers;
    bool ended = false;
    for (int minute = 31; minute <= 35 && !ended; ++minute) {
      ClockAdvance(60 * 1000);
      ConsoleInjectKeys("k");
      try {
        int key = WaitKeyOrWarning(&count);
        if (key < 0) {
          answers += 'W';
          key = WaitKeyOrWarning(&count);  // the same minute: the key now
        }
        answers += static_cast<char>(key);
      } catch (const TerminateSignal& signal) {
        EXPECT_EQ(signal.code, 0);
        ended = true;
      }
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(answers, warning ? "kkWk" : "kkk");
    EXPECT_EQ(ClockNow().minute, 34);
    const bool said = Received().find(kIdleWords) != std::string::npos;
    EXPECT_EQ(said, warning);
  }
}

TEST_F(WaitWarningTest, TheIdleLimitIsKeptInItsRange) {
  const struct {
    int asked;
    int16_t kept;
  } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {30, 30}, {1440, 1440}, {100000, 1440}};
  for (const auto& c : cases) {
    SetIdleLimit(c.asked, true);
    EXPECT_EQ(Session().IdleMinutes, c.kept) << c.asked;
  }
  EXPECT_TRUE(Session().IdleWarning);
}

}  // namespace
}  // namespace orv::test
