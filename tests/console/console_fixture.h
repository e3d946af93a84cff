// Kit state for the console tests: a session of 25 rows with the status
// display on, a local caller, a manual clock and keys injected locally.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/clock.h"
#include "tests/support/test_kit.h"

namespace orv::test {

constexpr uint8_t kNormal = 0x1E;     // yellow on blue
constexpr uint8_t kHighlight = 0x9F;  // white on bright blue, blinking

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestKit();
    while (ConsoleKeyPressed()) ConsoleReadKey();
    Screen().SetMode(25);

    DoorSession& s = Session();
    s.ScreenRows = 25;
    s.StatusLineMode = 1;
    s.SecondsAllowed = 3600;
    s.TimeWarned = true;
    s.TimeLimitOn = false;
    s.LastMinute = -1;
    s.LastEvent.SetTime("xx:xx");

    Config().SetStatusForeground(14);
    Config().SetStatusBackground(1);
    Config().SetStatusHighlight(15);
    Drop().SetLocalSession(true);
    Drop().SetStatusDisplayOn(true);
    Drop().SetGraphicsMode("ANS");
    Drop().SetDropNodeNumber(3);
    // The time counts from the clock's start: the allowance is all left.
    Drop().SetTimeLeftBase("12:30:00");
    Drop().SetSecondsLeft(3600);

    ClockSetManual(ClockTime{2026, 12, 22, 12, 30, 0, 0});
    SetTerminateThrowsForTests(true);
  }

  void TearDown() override {
    SetTerminateThrowsForTests(false);
    ClockReset();
    while (ConsoleKeyPressed()) ConsoleReadKey();
    ResetKit();
  }

  // The door's window below the display, as startup leaves it.
  static void DoorWindow() { Screen().Window(1, 3, TextScreen::kColumns, 25); }
};

}  // namespace orv::test
