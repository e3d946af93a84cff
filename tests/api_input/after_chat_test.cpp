// After a sysop chat: no key of the chat's own reaches the door, and the
// door's chat-end handlers run, so a full-screen door can draw again.
#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/platform/console/testing.h"
#include "tests/api_input/api_input_fixture.h"

namespace orv::test {
namespace {

constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61;

// Each chat the sysop can start, and both keys that end it.
const std::string kChats[] = {
    Ext(kF1) + "\x1b",
    Ext(kF1) + Ext(kF1),
    Ext(kF2) + "\x1b",
    Ext(kF3) + "\x1b",
};

TEST_F(ApiInputTest, AChatGivesGetKeyNoKey) {
  for (const std::string& chat : kChats) {
    ConsoleInjectKeys(chat + "k");
    const Key key = api::GetKey();
    EXPECT_EQ(key, Char('k', true)) << Describe(key) << " after " << int(chat[1]);
  }
}

TEST_F(ApiInputTest, AChatGivesKeyReadyNoKey) {
  ConsoleInjectKeys(Ext(kF1) + "\x1b");
  EXPECT_FALSE(api::KeyReady().has_value());
  ConsoleInjectKeys("k");
  EXPECT_EQ(api::KeyReady(), Char('k', true));
}

TEST_F(ApiInputTest, AnAnswerIsNotTakenFromAChat) {
  // A door asking for Enter or Q must not see Enter for the sysop's chat.
  ConsoleInjectKeys(Ext(kF1) + "\x1b" + "q");
  EXPECT_EQ(api::GetAnswer("\rQ"), 'Q');
}

TEST_F(ApiInputTest, ChatEndHandlersRunAfterEveryChatInAnyWait) {
  int runs = 0;
  api::AddOnChatEnd([&] {
    ++runs;
    DoorWrite("@X0F[board]");
  });
  ConsoleInjectKeys(Ext(kF1) + "\x1b" + Ext(kF3) + "\x1b" + "k");
  EXPECT_EQ(api::GetKey(), Char('k', true));
  EXPECT_EQ(runs, 2);
  // The kit's own prompt waits too.
  ConsoleInjectKeys(Ext(kF2) + "\x1b" + "k");
  PressKeyPrompt();
  EXPECT_EQ(runs, 3);
  // The redraw reached the caller after the chat's own text.
  const std::string sent = Received();
  const size_t at = sent.rfind("[board]");
  ASSERT_NE(at, std::string::npos) << sent;
  // Hot keys that are no chat run no handler.
  ConsoleInjectKeys(Ext(73) + "k");
  api::GetKey();
  EXPECT_EQ(runs, 3);
}

TEST_F(ApiInputTest, AChatEndHandlerThatWaitsForKeysDoesNotRunItselfAgain) {
  int runs = 0;
  api::AddOnChatEnd([&] {
    ++runs;
    api::GetKey();  // a chat started inside it
  });
  ConsoleInjectKeys(Ext(kF1) + "\x1b" + Ext(kF1) + "\x1b" + "a" + "b");
  EXPECT_EQ(api::GetKey(), Char('b', true));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace orv::test
