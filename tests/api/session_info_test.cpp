// What the door API tells about the session: the caller, the minutes left
// counted at the call, and lines in the node log.
#include "orvane/door/session_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/door/session_end.h"
#include "tests/support/local_screen_fixture.h"
#include "tests/support/process_runner.h"
#include "orvane/util/clock.h"
#include "orvane/util/testing.h"
#include "orvane/door/testing.h"

namespace orv {
namespace {

class SessionInfoTest : public test::LocalScreenTest {
 protected:
  void SetUp() override {
    LocalScreenTest::SetUp();
    session_end::ResetForTests();
    Config().SetLogPath(Text(dir_.Path()));
    Drop().SetDropNodeNumber(4);
    unsetenv("ORVANE_COM2");
  }
  void TearDown() override {
    unsetenv("ORVANE_COM2");
    ClockReset();
    LocalScreenTest::TearDown();
  }
  std::string Log() const { return test::ReadFile(dir_ / "LOG4.TXT"); }

  test::TempDir dir_;
};

TEST_F(SessionInfoTest, TheCallerAsTheDropFileHasIt) {
  Drop().SetUserName("@HANGUP@ Ada");
  Drop().SetRealName("Ada Lovelace");
  Drop().SetUserLocation("London");
  Drop().SetSecurityLevel(110);
  const Caller c = session_info::CurrentCaller();
  EXPECT_EQ(c.name, "@HANGUP@ Ada");
  EXPECT_EQ(c.real_name, "Ada Lovelace");
  EXPECT_EQ(c.location, "London");
  EXPECT_EQ(c.security, 110);
  EXPECT_EQ(c.node, 4);
}

TEST_F(SessionInfoTest, AnsiUtf8AndLocalFromTheSessionAndItsLine) {
  const struct {
    const char* graphics;
    bool local;
    int baud;
    const char* line;  // ORVANE_COM2, unset when null
    bool ansi, utf8;
  } cases[] = {
      {"ANS", false, 38400, "fd:5,utf8", true, true},
      {"ans", false, 38400, "fd:5", true, false},
      {"ASC", false, 38400, "stdio,telnet,utf8", false, true},
      {"ANS", true, 38400, "fd:5,utf8", true, false},   // the sysop at the keyboard
      {"ANS", false, 0, "fd:5,utf8", true, false},      // no port at all
      {"ANS", false, 38400, nullptr, true, false},      // no line set
      {"ANS", false, 38400, "nonsense,utf8", true, false},
  };
  Config().SetPortNumber(2);
  for (const auto& c : cases) {
    Drop().SetGraphicsMode(c.graphics);
    Drop().SetLocalSession(c.local);
    Config().SetBaudRate(c.baud);
    if (c.line) {
      setenv("ORVANE_COM2", c.line, 1);
    } else {
      unsetenv("ORVANE_COM2");
    }
    const Caller caller = session_info::CurrentCaller();
    EXPECT_EQ(caller.ansi, c.ansi) << c.graphics << " " << (c.line ? c.line : "-");
    EXPECT_EQ(caller.utf8, c.utf8) << c.graphics << " " << (c.line ? c.line : "-");
    EXPECT_EQ(caller.local, c.local);
  }
}

TEST_F(SessionInfoTest, MinutesLeftAreCountedAtTheCall) {
  Drop().SetTimeLeftBase("12:00:00");
  Session().SecondsAllowed = 3600;
  Session().TimeLimitOn = true;
  Session().TimeWarned = true;
  // The kit counts the time used in whole clock minutes: the seconds into
  // the current minute are not used yet.
  const struct {
    ClockTime now;
    int minutes;
  } cases[] = {
      {{2026, 12, 22, 12, 0, 0, 0}, 60},
      {{2026, 12, 22, 12, 10, 30, 0}, 50},
      {{2026, 12, 22, 12, 10, 59, 0}, 50},
      {{2026, 12, 22, 12, 11, 0, 0}, 49},
      {{2026, 12, 22, 12, 59, 59, 0}, 1},
  };
  StatusOn();
  for (const auto& c : cases) {
    ClockSetManual(c.now);
    EXPECT_EQ(session_info::MinutesLeftNow(), c.minutes) << c.now.minute << ":" << c.now.second;
    // The status row shows the same count at once.
    const std::string row = Cells(1, 1, 80);
    const size_t at = row.find("Time:");
    ASSERT_NE(at, std::string::npos) << row;
    EXPECT_EQ(std::stoi(row.substr(at + 5, 10)), c.minutes) << row;
  }
  // Without a time limit the count goes below zero; the minutes do not.
  Session().TimeLimitOn = false;
  ClockSetManual({2026, 12, 22, 13, 5, 0, 0});
  EXPECT_EQ(session_info::MinutesLeftNow(), 0);
  EXPECT_EQ(Drop().SecondsLeft(), -300);
}

TEST_F(SessionInfoTest, LogLinesHoldNoLineEndsAndLongTextsGoOnSeveralLines) {
  Drop().SetLocalSession(false);
  ClockSetManual({2026, 12, 22, 12, 34, 56, 0});
  session_info::LogText("saved\r\nfake line\x1b");
  session_info::LogText(std::string(300, 'x'));
  session_info::LogText("");
  EXPECT_EQ(Log(), "12:34:56  saved??fake line?\r\n12:34:56  " + std::string(245, 'x') +
                       "\r\n12:34:56  " + std::string(55, 'x') + "\r\n");
}

TEST_F(SessionInfoTest, NoLogForALocalSession) {
  Drop().SetLocalSession(true);
  session_info::LogText("not written");
  EXPECT_FALSE(test::PathExists(dir_ / "LOG4.TXT"));
}

}  // namespace
}  // namespace orv
