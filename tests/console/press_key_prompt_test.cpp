// The press-a-key prompt whose own text asks for a prompt (a damaged string
// base, or a sysop's slip): shown once, waiting for one key.
#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/doorkit/output/pipeline.h"
#include "tests/console/console_fixture.h"

namespace orv::test {
namespace {

class PressKeyPromptTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    DoorWindow();
  }
  static void SetPromptText(const Text& text) { Kit().Kit->StringBlock2->entries[71 - 51] = text; }
};

TEST_F(PressKeyPromptTest, OwnPromptCodeInsideThePromptAddsNoPrompt) {
  const char* texts[] = {"Hit a key\x01", "\x01Hit a key", "Hit@PAUSE@ a key"};
  for (const char* text : texts) {
    Screen().ClrScr();
    SetPromptText(text);
    // One key for the prompt, one left over: a second prompt would take it.
    ConsoleInjectKeys("ab");
    PressKeyPrompt();
    EXPECT_TRUE(ConsoleKeyPressed()) << text;
    while (ConsoleKeyPressed()) ConsoleReadKey();
  }
}

TEST_F(PressKeyPromptTest, PromptCodeInOtherTextsStillPrompts) {
  SetPromptText("Hit a key");
  ConsoleInjectKeys("ab");
  DoorWrite("one\x01two\x01");
  // Each code outside the prompt's own text waited for its key.
  EXPECT_FALSE(ConsoleKeyPressed());
}

}  // namespace
}  // namespace orv::test
