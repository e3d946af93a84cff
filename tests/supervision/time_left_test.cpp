/*
 * Checks how CheckTimeLeft turns the seconds allowed, a base time and the clock into the drop
 * record's SecondsLeft, and when it warns the caller or ends the session. Each test sets those
 * inputs, moves the test clock and calls CheckTimeLeft, then reads the record, the TimeWarned mark
 * or the captured output. The last test covers SupervisionWaitMs, which tells how long to sleep
 * until the count can change again.
 */
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "tests/supervision/kit_fixture.h"
#include "orvane/util/clock.h"

namespace orv::test {
namespace {

class TimeLeftTest : public KitFixture {
 protected:
  void SetUp() override {
    KitFixture::SetUp();
    Kit().Kit->StringBlock4->entries[49] = "Only a few minutes left!";
    Session().PromptText = "Command?";
    WriteFile(dir_ / "lang1/NOTIME.ASC", "@X0FYour time is up.\r\n");
    StartCapture();
  }
};

// The record must already hold 0 when the session ends, so the count is written before the exit.
// One second more, as in the next test, lets the caller go on.
TEST_F(TimeLeftTest, ZeroSecondsLeftEndsWithTheRawNoTimeFile) {
  Session().SecondsAllowed = 0;
  EXPECT_SESSION_ENDS(CheckTimeLeft(), "Usertime expired");
  EXPECT_EQ(Drop().SecondsLeft(), 0);
  // Shown raw: the colour code reaches the caller unexpanded.
  EXPECT_NE(Captured().find("@X0FYour time is up.\r\n"), std::string::npos);
}

TEST_F(TimeLeftTest, OneSecondLeftGoesOn) {
  Session().SecondsAllowed = 1;
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 1);
}

// Five minutes against 60 seconds gives -240. With the limit off that is stored as it is and the
// session continues, but the warning is still given.
TEST_F(TimeLeftTest, WithoutTheLimitTheCountGoesBelowZero) {
  Session().SecondsAllowed = 60;
  Session().TimeLimitOn = false;
  SetClock(12, 5, 0);
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 60 - 5 * 60);
  EXPECT_TRUE(Session().TimeWarned);
}

// Clock minutes are counted, not elapsed seconds: 23:58:40 to 00:03:10 is 4.5 minutes, yet 23:58
// to 00:03 makes 5, leaving 3300.
TEST_F(TimeLeftTest, ElapsedMinutesCountAcrossMidnight) {
  Drop().SetTimeLeftBase("23:58:40");
  SetClock(0, 3, 10);
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 3600 - 5 * 60);
}

// An unreadable base is replaced by the time of the first check. From 12:00:30 to 12:02:00 the
// minute changes twice, so 120 seconds go although 90 passed.
TEST_F(TimeLeftTest, WithoutAUsableBaseTimeTheCountStartsNow) {
  for (const char* base : {"", "garbage!", "25:00:00", "12:00:6x"}) {
    Drop().SetTimeLeftBase(base);
    SetClock(12, 0, 30);
    CheckTimeLeft();
    EXPECT_EQ(Drop().SecondsLeft(), 3600) << base;
    SetClock(12, 2, 0);
    CheckTimeLeft();
    EXPECT_EQ(Drop().SecondsLeft(), 3600 - 2 * 60) << base;
  }
}

TEST_F(TimeLeftTest, WarningComesOnceBelowThreeMinutes) {
  Session().SecondsAllowed = 180;
  CheckTimeLeft();
  EXPECT_FALSE(Session().TimeWarned);
  EXPECT_EQ(Captured().find("minutes left"), std::string::npos);

  Session().SecondsAllowed = 179;
  CheckTimeLeft();
  CheckTimeLeft();
  EXPECT_TRUE(Session().TimeWarned);
  // The prompt must be printed again after the warning, since the warning's line breaks separate
  // the caller from the prompt already shown. Equal find and rfind positions mean the text occurs
  // once.
  const std::string out = Captured();
  EXPECT_NE(out.find("\r\nOnly a few minutes left!\r\nCommand? "), std::string::npos) << out;
  EXPECT_EQ(out.find("minutes left"), out.rfind("minutes left")) << "warned twice";

  // More time from the sysop does not re-arm the warning.
  Session().SecondsAllowed = 3600;
  CheckTimeLeft();
  Session().SecondsAllowed = 100;
  CheckTimeLeft();
  EXPECT_EQ(Captured().find("minutes left"), Captured().rfind("minutes left"));
}

// Each step changes one input within minute 12:10: the allowance gives 3000 and then 3600, the
// overwritten record goes back to 3600, and the new base gives 3900. A shortcut that compared the
// minute alone would miss all of these.
TEST_F(TimeLeftTest, WithinOneMinuteEveryChangeIsStillSeen) {
  // Passes in the same minute skip the work, but not a change they would see.
  SetClock(12, 10, 0);
  Session().SecondsAllowed = 3600;
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 3600 - 10 * 60);
  Session().SecondsAllowed = 4200;  // the sysop adds time
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 4200 - 10 * 60);
  Drop().SetSecondsLeft(5);  // someone else wrote the record
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 4200 - 10 * 60);
  Drop().SetTimeLeftBase("12:05:00");
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 4200 - 5 * 60);
  ClockAdvance(59999);  // still 12:10
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 4200 - 5 * 60);
  ClockAdvance(1);  // 12:11
  CheckTimeLeft();
  EXPECT_EQ(Drop().SecondsLeft(), 4200 - 6 * 60);
  Session().TimeLimitOn = true;
  Session().SecondsAllowed = 0;
  EXPECT_SESSION_ENDS(CheckTimeLeft(), "Usertime expired");
}

// The number after the star speeds the clock up, so a minute at 600 lasts 100 ms. The lower bounds
// leave room for time that passes between setting the clock and asking.
TEST(SupervisionWaitMs, SleepsToTheNextMinuteOfTheClockAtMostASecond) {
  struct Case {
    const char* clock;
    int least, most;  // real milliseconds
  } cases[] = {
      {"2026-12-22T12:00:00", 900, 1000},    // a minute away: the 1 s cap
      {"2026-12-22T12:00:59", 1, 1001},      // within the last second
      {"2026-12-22T12:00:00*600", 90, 101},  // 100 ms per minute
      {"2026-12-22T12:00:30*6000", 1, 6},    // 5 ms to the turn
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ClockConfigure(c.clock)) << c.clock;
    const int ms = SupervisionWaitMs();
    EXPECT_GE(ms, c.least) << c.clock;
    EXPECT_LE(ms, c.most) << c.clock;
  }
  // The turn of the minute is 10 ms away here, yet the answer is 50: with a manual clock the
  // distance to the turn does not count.
  ClockSetManual(ClockTime{2026, 12, 22, 12, 0, 59, 990});
  EXPECT_EQ(SupervisionWaitMs(), 50);  // a clock only a test moves: look again soon
  ClockReset();
}

}  // namespace
}  // namespace orv::test
