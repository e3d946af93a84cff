// Kit state for the chat tests: the console tests' local session on a
// 25-row screen with the status display off, the two chat colours in the string base, a board
// directory for the table and the display files, and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/console/console_fixture.h"
#include "tests/support/process_runner.h"
#include "orvane/util/clock.h"

namespace orv::test {

constexpr uint8_t kSysopColour = 0x0E;   // yellow
constexpr uint8_t kCallerColour = 0x0B;  // light cyan

// The console tests' local session, with the chat's own board and texts.
class ChatTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Kit().NodeNumber = 1;
    ResetAnsiState();
    Session().StatusLineMode = 0;
    Kit().Kit->StringBlock1->entries[10 - 1] = "@X0E sysop's colour";
    Kit().Kit->StringBlock1->entries[11 - 1] = "@X0B caller's colour";
    const Text home(dir_.Path());
    Config().SetHomePath(home);
    Config().SetLogPath(home);
    Config().SetSystemPath(home);
    Config().SetLanguagePath(1, home);
    Config().SetSysopName("The Sysop");
    Drop().SetStatusDisplayOn(false);
    Drop().SetLanguageNumber(1);
    Drop().SetPageLength(24);
    Drop().SetDropNodeNumber(1);
  }

  void TearDown() override {
    ConsoleTest::TearDown();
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
