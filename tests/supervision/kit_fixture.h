// A kit with a session, a manual clock at 12:00:30 and a board in a temporary
// directory, for the supervision tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/process_runner.h"
#include "orvane/util/clock.h"
#include "tests/support/test_kit.h"

namespace orv::test {

// Base for tests that need a whole running session. A derived class that overrides SetUp must call
// this one first, since it resets the kit, the screen and the clock.
class KitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestKit();
    // The screen and the keyboard queue outlive a single test, so whatever an earlier one left
    // there is cleared.
    Screen().SetMode(25);
    Screen().SetKeyboardFlags(0);
    Screen().SetBorderColour(0);
    Screen().SetRefresh(true);
    while (ConsoleKeyPressed()) ConsoleReadKey();
    ClockSetManual(ClockTime{2024, 5, 6, 12, 0, 30, 0});
    // Ending the program would take the test run with it; this way it arrives as a TerminateSignal
    // that a test can catch.
    SetTerminateThrowsForTests(true);

    std::filesystem::create_directories(dir_ / "lang1");
    Config().SetHomePath(dir_.Path());
    Config().SetLogPath(dir_.Path());
    Config().SetSystemPath(dir_.Path());
    Config().SetLanguagePath(1, Text(dir_ / "lang1"));
    // The node number ends up in file names the tests use, such as LOG3.TXT and EVENTS.3.
    Drop().SetDropNodeNumber(3);
    Drop().SetLanguageNumber(1);
    Drop().SetGraphicsMode("ASC");
    Drop().SetUserName("JOE CALLER");
    Drop().SetTimeLeftBase("12:00:00");
    Drop().SetPageLength(24);

    DoorSession& s = Session();
    s.SecondsAllowed = 3600;
    s.TimeLimitOn = true;
    s.CarrierWatch = true;
    // Equal to the clock's minute, so 12:00 counts as already checked and an event needs the clock
    // to move on.
    s.LastMinute = 0;
    // A recognisable starting record: tests read "00:00" with flags 1 as no event chosen.
    s.NextEvent.SetTime("00:00");
    s.NextEvent.flags = 1;
    // Matches no real time, so no event is taken for the one that ran last.
    s.LastEvent.SetTime("xx:xx");
    // Idle time for the blanker is measured from here.
    s.LastLocalKey = "12:00:00";
  }

  void TearDown() override {
    Kit().Capture.Close();
    while (ConsoleKeyPressed()) ConsoleReadKey();
    ClockReset();
  }

  // Everything the door writes from now on also lands in this file.
  void StartCapture() {
    // A failed ASSERT only leaves this function; the calling test continues without a capture.
    ASSERT_EQ(Kit().Capture.Create(Text(CapturePath())), kDosOk);
    Drop().SetCaptureOn(true);
  }
  std::string CapturePath() const { return dir_ / "capture.txt"; }
  // Closing the file first makes sure that everything written so far can be read; it is then
  // reopened for appending so that capturing continues. If the shutdown has already closed it, it
  // stays closed. Without a capture file the result is empty.
  std::string Captured() {
    if (Kit().Capture.IsOpen()) {
      Kit().Capture.Close();
      Kit().Capture.Append(Text(CapturePath()));
    }
    return PathExists(CapturePath()) ? ReadFile(CapturePath()) : std::string();
  }

  void SetClock(int hour, int minute, int second) {
    // The date stays the same, so SetClock(0, 5, 0) goes back to the early morning rather than on
    // to the next day.
    ClockSetManual(ClockTime{2024, 5, 6, hour, minute, second, 0});
  }

  // The closing screen lists the reason after a small square.
  static bool ScreenShows(const std::string& text) {
    // Rows count from 1. The text must lie within one row; one that wraps is not found.
    for (int row = 1; row <= Screen().Rows(); ++row) {
      if (Screen().RowText(row).Str().find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Each test gets its own fixture object and with it its own directory, which exists before SetUp
  // and until after TearDown.
  TempDir dir_;
};

// Runs `step`, which must end the session through the shutdown with exit
// code 0 and `reason` on the closing screen.
#define EXPECT_SESSION_ENDS(step, reason)                                    \
  do {                                                                       \
    bool ended = false;                                                      \
    try {                                                                    \
      step;                                                                  \
    } catch (const ::orv::TerminateSignal& signal) {                         \
      ended = true;                                                          \
      EXPECT_EQ(signal.code, 0);                                             \
      EXPECT_TRUE(ScreenShows(std::string("\xFE ") + (reason))) << (reason); \
    }                                                                        \
    EXPECT_TRUE(ended) << "the session went on";                             \
  } while (0)

}  // namespace orv::test
