/*
 * Runs single events through RunEvent and checks the traces they leave. The fixture's Run fills
 * the session's NextEvent, calls RunEvent and leaves the results in shared state: LastEvent, the
 * border colour, the tone counter, the logoff mark and the captured output.
 */
#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/events.h"
#include "tests/supervision/kit_fixture.h"

namespace orv::test {
namespace {

class RunEventTest : public KitFixture {
 protected:
  // Border 7 is neither of the colours the border cases expect, so a 0 or a 4 afterwards must come
  // from RunEvent. The tone count is taken just before the event, so Beeps() stays right when one
  // test calls Run repeatedly.
  void Run(uint8_t flags, const char* argument = "") {
    Screen().SetBorderColour(7);
    Session().NextEvent.SetTime("12:30");
    Session().NextEvent.flags = flags;
    Session().NextEvent.SetArgument(argument);
    tones_ = Screen().TonesStarted();
    RunEvent();
  }
  int Beeps() const { return Screen().TonesStarted() - tones_; }
  int tones_ = 0;
};

TEST_F(RunEventTest, BecomesTheLastEvent) {
  Run(0x26, "NEWS");
  EXPECT_EQ(Session().LastEvent.time, "12:30");
  EXPECT_EQ(Session().LastEvent.flags, 0x26);
  EXPECT_EQ(Session().LastEvent.argument, "NEWS");
}

struct BorderCase {
  const char* name;
  uint8_t flags;
  uint8_t border;
};

class BorderTest : public RunEventTest, public ::testing::WithParamInterface<BorderCase> {};

// The outcome follows the low four bits of the flags: 0x17 counts as 7 and keeps border 4, 0x23
// counts as 3 and ends at 0.
TEST_P(BorderTest, RedStaysForTypesFourToNine) {
  Run(GetParam().flags);
  EXPECT_EQ(Screen().BorderColour(), GetParam().border);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BorderTest,
    ::testing::Values(BorderCase{"ResetOffhook", 0x90, 0}, BorderCase{"Reset", 0x11, 0},
                      BorderCase{"OnlineDoor", 0x23, 0}, BorderCase{"CdPlay", 0x04, 4},
                      BorderCase{"CdStop", 0x05, 4}, BorderCase{"OfflineProgram", 0x17, 4},
                      BorderCase{"Beep", 0x08, 4}, BorderCase{"Logoff", 0x29, 4}),
    [](const auto& p) { return std::string(p.param.name); });

// An empty, negative or non-numeric argument gives no beep, and a huge one stops at 60. Tone()
// must be 0 afterwards, or a sound would be left on.
TEST_F(RunEventTest, BeepCountsFromTheArgument) {
  const struct {
    const char* argument;
    int beeps;
  } cases[] = {{"3", 3}, {"", 0}, {"0", 0}, {"-2", 0}, {"x", 0}, {"32767", 60}};
  for (const auto& c : cases) {
    Run(0x08, c.argument);
    EXPECT_EQ(Beeps(), c.beeps) << c.argument;
    EXPECT_EQ(Screen().Tone(), 0);
  }
}

TEST_F(RunEventTest, LogoffOnlyMarksTheSession) {
  Run(0x29);
  EXPECT_TRUE(Session().ForcedLogoff);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(RunEventTest, TypeShowsTheFileOfTheLanguageDirectory) {
  WriteFile(dir_ / "lang1/NEWS.ASC", "Board news today\r\n");
  StartCapture();
  Run(0x26, "NEWS");
  EXPECT_NE(Captured().find("Board news today"), std::string::npos);
}

// The argument names a file that exists, so a type 7 event treated like type 6 would show up in
// the capture.
TEST_F(RunEventTest, OfflineProgramIsNeverShownAsAFile) {
  WriteFile(dir_ / "lang1/NEWS.ASC", "Board news today\r\n");
  StartCapture();
  Run(0x17, "NEWS");
  EXPECT_EQ(Captured().find("Board news"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
