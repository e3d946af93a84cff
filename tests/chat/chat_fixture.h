// Kit state for the chat tests: a local session on a 25-row screen with the
// status display off, the two chat colours in the string base, a board
// directory for the table and the display files, and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "doorkit/core/kit.h"
#include "doorkit/output/ansi_emulator.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_kit.h"
#include "util/clock.h"

namespace orv::test {

constexpr uint8_t kSysopColour = 0x0E;   // yellow
constexpr uint8_t kCallerColour = 0x0B;  // light cyan

class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestKit();
    Kit().NodeNumber = 1;
    ResetAnsiState();
    while (ConsoleKeyPressed()) ConsoleReadKey();
    Screen().SetMode(25);
    DoorSession& s = Session();
    s.ScreenRows = 25;
    s.SecondsAllowed = 3600;
    s.TimeWarned = true;
    s.TimeLimitOn = false;
    s.LastMinute = -1;
    s.LastEvent.SetTime("xx:xx");
    Kit().Kit->StringBlock1->entries[10 - 1] = "@X0E sysop's colour";
    Kit().Kit->StringBlock1->entries[11 - 1] = "@X0B caller's colour";
    const Text home(dir_.Path());
    Config().SetHomePath(home);
    Config().SetLogPath(home);
    Config().SetSystemPath(home);
    Config().SetLanguagePath(1, home);
    Config().SetSysopName("The Sysop");
    Drop().SetLocalSession(true);
    Drop().SetStatusDisplayOn(false);
    Drop().SetGraphicsMode("ANS");
    Drop().SetLanguageNumber(1);
    Drop().SetPageLength(24);
    Drop().SetDropNodeNumber(1);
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
    ResetAnsiState();
    Screen().SetMode(25);
  }

  // Screen row `row` without trailing blanks.
  static std::string Row(int row) {
    std::string text = Screen().RowText(row).Str();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  static uint8_t Attr(int column, int row) { return Screen().AttrAt(column, row); }

  TempDir dir_;
};

}  // namespace orv::test
