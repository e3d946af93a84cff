/*
 * Drives the periodic session check and the routines around it: carrier loss, timed events, the
 * screen blanker, the incoming call alert, the keyboard lock bits and the choice of language
 * directory. Tests set the session, configuration and manual clock, call the routine once or
 * several times, and read the effects from the simulated screen, the tone counter, the log or the
 * capture file. An ending session arrives as an exception, which EXPECT_SESSION_ENDS catches and
 * checks. Time moves only through SetClock, so a check repeated without it happens within the same
 * minute.
 */
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/hardware.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/doorkit/supervision/supervision_steps.h"
#include "tests/supervision/kit_fixture.h"
#include "orvane/util/clock.h"

namespace orv::test {
namespace {

class CheckSessionTest : public KitFixture {};

// The fixture leaves CarrierWatch on, so with a port speed and a remote session every condition
// for noticing the missing carrier is met.
TEST_F(CheckSessionTest, LostCarrierOnARemoteLineEndsAndLogs) {
  Config().SetBaudRate(38400);
  Drop().SetLocalSession(false);
  Session().SessionLogged = true;
  EXPECT_SESSION_ENDS(CheckSession(), "Lost carrier");
  EXPECT_TRUE(Drop().CarrierLost());
  const std::string log = ReadFile(dir_ / "LOG3.TXT");
  EXPECT_NE(log.find("  BBS Closed (Lost carrier)\r\n"), std::string::npos) << log;
}

struct CarrierCase {
  const char* name;
  int32_t baud;
  bool local;
  bool watch;
};

// Each case takes away exactly one of the three conditions of the lost carrier test: the port
// speed, the remote session or the watch. One missing condition must be enough to keep the session
// alive.
class CarrierSurvivesTest : public KitFixture, public ::testing::WithParamInterface<CarrierCase> {};

TEST_P(CarrierSurvivesTest, NoCarrierIsNoEnd) {
  Config().SetBaudRate(GetParam().baud);
  Drop().SetLocalSession(GetParam().local);
  Session().CarrierWatch = GetParam().watch;
  // False also says that no key is waiting; with a waiting key CheckSession returns true, as the
  // blanker test shows.
  EXPECT_FALSE(CheckSession());
  EXPECT_FALSE(Drop().CarrierLost());
}

INSTANTIATE_TEST_SUITE_P(Cases, CarrierSurvivesTest,
                         ::testing::Values(CarrierCase{"NoPort", 0, false, true},
                                           CarrierCase{"LocalSession", 38400, true, true},
                                           CarrierCase{"WatchOff", 38400, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// The flags and argument are those the event loader yields for "BEEP 2", so one run shows up as
// two more tones.
TEST_F(CheckSessionTest, EventRunsAtTheFirstCheckOfItsMinuteOnly) {
  Drop().SetLocalSession(true);
  DoorSession& s = Session();
  s.NextEvent.SetTime("12:01");
  s.NextEvent.flags = 0x08;
  s.NextEvent.SetArgument("2");
  const int tones = Screen().TonesStarted();

  CheckSession();  // still 12:00
  EXPECT_EQ(Screen().TonesStarted(), tones);

  SetClock(12, 1, 0);
  CheckSession();
  EXPECT_EQ(Screen().TonesStarted(), tones + 2);
  EXPECT_EQ(s.LastEvent.time, "12:01");
  EXPECT_EQ(s.LastMinute, 1);

  // Even were it due again, the minute has been checked.
  s.LastEvent.SetTime("xx:xx");
  // With LastEvent changed, the guard against repeating an equal event no longer applies;
  // LastMinute, still 1, has to hold the event back.
  CheckSession();
  EXPECT_EQ(Screen().TonesStarted(), tones + 2);
}

TEST_F(CheckSessionTest, EventEqualToTheLastOneNeverRuns) {
  Drop().SetLocalSession(true);
  DoorSession& s = Session();
  s.NextEvent.SetTime("12:01");
  s.NextEvent.flags = 0x08;
  s.NextEvent.SetArgument("1");
  // Copied after the fields are set, so both records agree completely and the due minute alone
  // must not start the event.
  s.LastEvent = s.NextEvent;
  const int tones = Screen().TonesStarted();
  SetClock(12, 1, 0);
  CheckSession();
  EXPECT_EQ(Screen().TonesStarted(), tones);
}

TEST_F(CheckSessionTest, LogoffEventShowsLogoffThenEnds) {
  Drop().SetLocalSession(true);
  WriteFile(dir_ / "lang1/LOGOFF.ASC", "Goodbye from the sysop\r\n");
  StartCapture();
  Session().NextEvent.SetTime("12:01");
  // 0x29 is the value the loader produces for a LOGOFF line.
  Session().NextEvent.flags = 0x29;
  SetClock(12, 1, 5);
  // The clock stands at 12:01:05: an event is due during its whole minute, not just at second 0.
  // The capture has to be running before this call, because the text is written on the way out.
  EXPECT_SESSION_ENDS(CheckSession(), "Forced logoff");
  EXPECT_NE(Captured().find("Goodbye from the sysop"), std::string::npos);
}

TEST_F(CheckSessionTest, BlankerWaitsForMoreIdleTimeThanTheDelay) {
  Config().SetBlankerOn(true);
  Config().SetBlankerDelay(120);
  // Idle time counts from LastLocalKey, 12:00:00, in whole clock minutes. At 12:02:59 that makes
  // 120 seconds rather than 179; one second later it makes 180 and exceeds the delay.
  SetClock(12, 2, 59);  // two clock minutes: 120 is not less than 120
  CheckSession();
  EXPECT_TRUE(Screen().RefreshOn());
  EXPECT_FALSE(Session().ScreenBlanked);

  SetClock(12, 3, 0);
  CheckSession();
  EXPECT_FALSE(Screen().RefreshOn());
  EXPECT_TRUE(Session().ScreenBlanked);

  // A local key brings the screen back in the same call and stays waiting.
  ConsoleInjectKeys("x");
  // The key is noticed but not read, so the code that asks for input still gets it.
  EXPECT_TRUE(CheckSession());
  EXPECT_TRUE(Screen().RefreshOn());
  EXPECT_FALSE(Session().ScreenBlanked);
  EXPECT_EQ(Session().LastLocalKey, "12:03:00");
  EXPECT_TRUE(ConsoleKeyPressed());
}

TEST_F(CheckSessionTest, BlankerOffNeverBlanks) {
  Config().SetBlankerDelay(0);
  // An hour of idle time against a delay of 0 leaves the blanker switch as the only thing that
  // keeps the screen on.
  SetClock(13, 0, 0);
  CheckSession();
  EXPECT_TRUE(Screen().RefreshOn());
}

class AlertTest : public KitFixture {
 protected:
  // The base SetUp has to run first, since it clears the keyboard flags that are set here.
  void SetUp() override {
    KitFixture::SetUp();
    Config().SetAlertFlash(true);
    Config().SetAlertSound(true);
    Screen().SetKeyboardFlags(0x01);  // a shift key held: not ours to touch
  }
  // The state every alert must leave behind however it ran: black border, no tone, lock bits
  // cleared and the shift bit 0x01 untouched.
  void ExpectLightsAndBorderOff() {
    EXPECT_EQ(Screen().BorderColour(), 0);
    EXPECT_EQ(Screen().KeyboardFlags(), 0x01);
    EXPECT_EQ(Screen().Tone(), 0);
    EXPECT_EQ(Session().StatusLineMode, 16);
  }
};

TEST_F(AlertTest, TenPassesWithToneThenEverythingOff) {
  const int tones = Screen().TonesStarted();
  IncomingCallAlert();
  // One tone per pass, so the tone counter gives the number of passes.
  EXPECT_EQ(Screen().TonesStarted(), tones + 10);
  ExpectLightsAndBorderOff();
}

TEST_F(AlertTest, WaitingKeyMakesThePassTheLastAndStaysWaiting) {
  ConsoleInjectKeys("k");
  const int tones = Screen().TonesStarted();
  IncomingCallAlert();
  EXPECT_EQ(Screen().TonesStarted(), tones + 1);
  EXPECT_TRUE(ConsoleKeyPressed());
  ExpectLightsAndBorderOff();
}

TEST_F(AlertTest, WithoutFlashingOnlyThePageAndTheResetHappen) {
  Config().SetAlertFlash(false);
  Screen().SetBorderColour(9);
  // 0x71 is the three lock bits 0x40, 0x20 and 0x10 plus the shift bit; the reset must bring it
  // down to 0x01. Sound stays enabled here, yet without flashing there are no passes to sound in.
  Screen().SetKeyboardFlags(0x71);
  const int tones = Screen().TonesStarted();
  IncomingCallAlert();
  EXPECT_EQ(Screen().TonesStarted(), tones);
  ExpectLightsAndBorderOff();
}

TEST_F(AlertTest, SilentWhenTheSoundIsOff) {
  Config().SetAlertSound(false);
  const int tones = Screen().TonesStarted();
  IncomingCallAlert();
  EXPECT_EQ(Screen().TonesStarted(), tones);
  ExpectLightsAndBorderOff();
}

struct LockCase {
  void (*set)(bool);
  uint8_t bit;
};

TEST(LockStatesTest, EachRoutineChangesOnlyItsBit) {
  const LockCase cases[] = {
      {SetCapsLockState, 0x40}, {SetNumLockState, 0x20}, {SetScrollLockState, 0x10}};
  for (const LockCase& c : cases) {
    // 0x8F has every bit set except the three lock bits, so setting Caps Lock must give 0xCF.
    // Starting from 0xFF, clearing it must give 0xBF. A routine that touched a neighbouring bit
    // would fail one of the two.
    Screen().SetKeyboardFlags(0x8F);
    c.set(true);
    EXPECT_EQ(Screen().KeyboardFlags(), 0x8F | c.bit);
    Screen().SetKeyboardFlags(0xFF);
    c.set(false);
    EXPECT_EQ(Screen().KeyboardFlags(), static_cast<uint8_t>(0xFF & ~c.bit));
  }
  // This test has no fixture to tidy up, and the screen is shared with the tests that follow.
  Screen().SetKeyboardFlags(0);
}

TEST(ScreenRefreshTest, OffAndOn) {
  ScreenOff();
  EXPECT_FALSE(Screen().RefreshOn());
  ScreenOn();
  EXPECT_TRUE(Screen().RefreshOn());
}

class LanguageDirectoryTest : public KitFixture {};

TEST_F(LanguageDirectoryTest, NumbersOutsideOneToFiveCountAsOne) {
  // Five different paths make it visible which slot was used; the first replaces the fixture's own
  // directory.
  for (int n = 1; n <= 5; ++n) Config().SetLanguagePath(n, Text("C:\\LANG") + char('0' + n));
  const struct {
    int number;
    const char* path;
  } cases[] = {{1, "C:\\LANG1"}, {3, "C:\\LANG3"}, {5, "C:\\LANG5"},
               {0, "C:\\LANG1"}, {6, "C:\\LANG1"}, {255, "C:\\LANG1"}};
  for (const auto& c : cases) {
    Drop().SetLanguageNumber(static_cast<uint8_t>(c.number));
    EXPECT_EQ(LanguageDirectory(), c.path) << c.number;
  }
}

}  // namespace
}  // namespace orv::test
