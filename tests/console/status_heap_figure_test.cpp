// The status display's heap figure, fixed by ORVANE_STATUS_HEAP for pictures
// that must come out the same on every run, measured otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "orvane/doorkit/console/status_line.h"
#include "tests/console/console_fixture.h"

namespace orv::test {
namespace {

class StatusHeapFigureTest : public ConsoleTest {
 protected:
  void TearDown() override {
    unsetenv("ORVANE_STATUS_HEAP");
    ConsoleTest::TearDown();
  }
  // The ten columns of the figure on the heap page.
  std::string Figure() {
    Session().StatusLineMode = 1;
    DoorWindow();
    UpdateStatusLine();
    EXPECT_EQ(Screen().RowText(2).Sub(40, 14), " Heap memory: ");
    return Screen().RowText(2).Sub(54, 10).Str();
  }
};

TEST_F(StatusHeapFigureTest, FixedFigureOrMeasuredOne) {
  struct Case {
    const char* setting;  // null: unset
    const char* shown;    // null: the measured figure
  };
  for (const Case& c : {Case{"512", "512k      "}, Case{"0", "0k        "},
                        Case{"999999999", "999999999k"}, Case{nullptr, nullptr}, Case{"", nullptr},
                        Case{"12x", nullptr}, Case{"-5", nullptr}, Case{"1234567890", nullptr}}) {
    SCOPED_TRACE(c.setting != nullptr ? c.setting : "(unset)");
    if (c.setting != nullptr) {
      setenv("ORVANE_STATUS_HEAP", c.setting, 1);
    } else {
      unsetenv("ORVANE_STATUS_HEAP");
    }
    const std::string figure = Figure();
    if (c.shown != nullptr) {
      EXPECT_EQ(figure, c.shown);
      continue;
    }
    // Digits and "k", never the setting's own text.
    const size_t k = figure.find('k');
    ASSERT_NE(k, std::string::npos) << figure;
    ASSERT_GT(k, 0u) << figure;
    EXPECT_EQ(figure.find_first_not_of("0123456789"), k) << figure;
    if (c.setting != nullptr && c.setting[0] != '\0') {
      EXPECT_EQ(figure.find(c.setting), std::string::npos) << figure;
    }
  }
}

}  // namespace
}  // namespace orv::test
