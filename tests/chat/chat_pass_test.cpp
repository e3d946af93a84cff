/*
 * Checks the bookkeeping shared by the chats: the time totals in the drop data, the page pause
 * setting, which characters count as typed, the two colours and the language number. The time
 * tests zero both totals first, then either add seconds directly or run a start and end pair over
 * the manual clock.
 */
#include "orvane/doorkit/chat/chat_pass.h"

#include <gtest/gtest.h>

#include "tests/chat/chat_fixture.h"

namespace orv::test {
namespace {

class ChatPassTest : public ChatTest {};

TEST_F(ChatPassTest, ChatSecondsAddUpAndTheLongestIsKept) {
  Drop().SetChatSeconds(0);
  Drop().SetLongestChatSeconds(0);
  AddChatSeconds(180);
  AddChatSeconds(300);
  EXPECT_EQ(Drop().ChatSeconds(), 480);
  EXPECT_EQ(Drop().LongestChatSeconds(), 300);
  AddChatSeconds(60);
  EXPECT_EQ(Drop().ChatSeconds(), 540);
  EXPECT_EQ(Drop().LongestChatSeconds(), 300);
}

TEST_F(ChatPassTest, EachChatCountsFromItsStartToItsEnd) {
  Drop().SetChatSeconds(0);
  Drop().SetLongestChatSeconds(0);
  for (int minutes : {3, 5}) {
    const Text start = ChatStarted("Sysop started linechat.");
    // The clock counts milliseconds: 3 minutes are 180000, or 180 s, and with the 300 s of the
    // second chat the total is 480.
    ClockAdvance(minutes * 60000);
    ChatEnded("Sysop ended linechat.", start);
  }
  EXPECT_EQ(Drop().ChatSeconds(), 480);
  EXPECT_EQ(Drop().LongestChatSeconds(), 300);
  EXPECT_TRUE(Session().PagePause);
}

TEST_F(ChatPassTest, ASumPastTheTopStaysThere) {
  // 2147483000 + 3600 is 2953 more than a signed 32-bit integer holds, so the sum must stop at
  // 2147483647 instead of turning negative.
  Drop().SetChatSeconds(2147483000);
  AddChatSeconds(3600);
  EXPECT_EQ(Drop().ChatSeconds(), 2147483647);
}

TEST_F(ChatPassTest, WhichCharactersAreTyped) {
  for (int c = 0; c < 256; ++c) {
    const bool typed = c >= 32 || c == 13 || c == 8;
    EXPECT_EQ(IsChatCharacter(static_cast<char>(c)), typed) << c;
  }
}

TEST_F(ChatPassTest, ColoursAreTheFirstWordsOfTheirTexts) {
  EXPECT_EQ(ChatColourPrefix(ChatSide::kSysop), "@X0E");
  EXPECT_EQ(ChatColourPrefix(ChatSide::kCaller), "@X0B");
}

TEST_F(ChatPassTest, ALanguageOutOfRangeBecomesOne) {
  for (int language : {0, 1, 5, 6, 255}) {
    Drop().SetLanguageNumber(static_cast<uint8_t>(language));
    ChatLanguageCheck();
    EXPECT_EQ(Drop().LanguageNumber(), language >= 1 && language <= 5 ? language : 1) << language;
  }
}

}  // namespace
}  // namespace orv::test
