// A fixture for tests of the local screen: a fresh 25-row screen, a blank kit
// with a session, the emulator at its start values, no saved screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/screen.h"

namespace orv::test {

inline std::string Blank(int n = TextScreen::kColumns) {
  return std::string(n, ' ');
}

class LocalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen().SetMode(25);
    ResetKit();
    ResetAnsiState();
    ReleaseScreenSave();
    Kit().Kit = std::make_unique<KitRecord>();
    Kit().Kit->Session = std::make_unique<DoorSession>();
    Session().ScreenRows = 25;
    Config().SetLineMode25(true);
    Drop().SetPageLength(24);
  }
  void TearDown() override {
    ReleaseScreenSave();
    ResetKit();
    ResetAnsiState();
    Screen().SetMode(25);
  }

  // The status display on: rows 1 and 2 are its, the window rows 3 on.
  void StatusOn() {
    Drop().SetStatusDisplayOn(true);
    Screen().Window(1, 3, TextScreen::kColumns, Session().ScreenRows);
  }

  static void Feed(const std::string& bytes) {
    for (char c : bytes) LocalAnsiPut(c);
  }
  // Fills every cell of the screen with `c` in attribute 07h.
  static void Fill(char c) {
    TextScreen& s = Screen();
    for (int i = 0; i < s.MemoryUsed(); i += 2) {
      s.Memory()[i] = static_cast<uint8_t>(c);
      s.Memory()[i + 1] = 0x07;
    }
  }
  // Screen row `row` from column `from`, `count` characters.
  static std::string Cells(int row, int from, int count) {
    return Screen().RowText(row).Sub(from - 1, count).Str();
  }
};

}  // namespace orv::test
