// GetAnswer and HotkeyMenu: one of a set of keys, any case.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "orvane/doorkit/core/kit.h"
#include "tests/api_input/api_input_fixture.h"
#include "orvane/platform/console/testing.h"

namespace orv::test {
namespace {

// An answer comes back as the key set spells it, so "Y" typed for "yn" gives 'y'. Keys outside the
// set are dropped. One literal is split after \x1b because the b behind it would be read as one
// more hex digit.
TEST_F(ApiInputTest, GetAnswerTakesOnlyItsKeysInAnyCase) {
  const struct {
    std::string keys;
    std::string typed;
    char answer;
  } cases[] = {
      {"PIQ", "q", 'Q'},
      {"PIQ", "xz1\rI", 'I'},
      {"yn", "Y", 'y'},
      {"Yn", "y", 'Y'},
      {"12", "a2", '2'},
      {"+-", "\x1b[A-", '-'},  // a sequence is no answer, nor its letters
      {"ab",
       "\x1b"
       "b",
       'b'},  // a lone ESC then b
      {"\x1b"
       "x",
       "\x1b", '\x1b'},
  };
  for (const auto& c : cases) {
    caller_.Send(c.typed);
    EXPECT_EQ(api::GetAnswer(c.keys), c.answer) << c.keys << " " << c.typed;
    EXPECT_EQ(Received(), "") << "nothing echoed for " << c.typed;
  }
}

TEST_F(ApiInputTest, GetAnswerWithNoKeysAnswersAtOnce) {
  EXPECT_EQ(api::GetAnswer(""), 0);
  // The length is given because a view made from the bare literal would stop at the first zero and
  // be empty, which is the case above. Zeros in the set count as no keys.
  EXPECT_EQ(api::GetAnswer(std::string_view("\0\0", 2)), 0);
}

TEST_F(ApiInputTest, GetAnswerWithAPromptWritesIt) {
  caller_.Send("n");
  EXPECT_EQ(api::GetAnswer("Again (Y/N)? ", "YN"), 'N');
  EXPECT_EQ(Received(), "Again (Y/N)? ");
  EXPECT_EQ(Session().PromptText, "");
}

TEST_F(ApiInputTest, SysopsArrowIsNoAnswerButHisLetterIs) {
  ConsoleInjectKeys(Ext(72) + "p");
  EXPECT_EQ(api::GetAnswer("P"), 'P');
}

class HotkeyMenuTest : public ApiInputTest {
 protected:
  // A menu file of `lines` lines "line 1", "line 2", ...
  Text Menu(int lines) {
    const std::string path = dir_ / "MENU.ANS";
    // Binary mode keeps the line ends as written. The stream closes on return, so the file is
    // whole before the menu reads it.
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= lines; ++i) out << "line " << i << "\r\n";
    return Text(path);
  }
};

TEST_F(HotkeyMenuTest, AKeyCutsTheFileShort) {
  const Text menu = Menu(12);
  caller_.Send("xq");
  EXPECT_EQ(api::HotkeyMenu(menu, "PQ"), 'Q');
  const std::string sent = Received();
  EXPECT_NE(sent.find("line 1"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("line 3"), std::string::npos) << sent;
}

TEST_F(HotkeyMenuTest, WithoutAKeyTheWholeFileThenTheWait) {
  const Text menu = Menu(5);
  // The menu call blocks this thread, so the keys must come from another. The z is not in the set
  // and leaves the menu waiting.
  std::thread later([&] {
    // The answer comes after the file is out.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    caller_.Send("zp");
  });
  EXPECT_EQ(api::HotkeyMenu(menu, "PQ"), 'P');
  later.join();
  const std::string sent = Received();
  EXPECT_NE(sent.find("line 5"), std::string::npos) << sent;
}

TEST_F(HotkeyMenuTest, TheFileStillStopsAtThePagePrompt) {
  const Text menu = Menu(40);
  std::string at_prompt;
  std::string rest;
  std::thread caller([&] {
    std::string got;
    const auto wait_for = [&](const std::string& text) {
      for (int i = 0; i < 100 && got.find(text) == std::string::npos; ++i)
        got += caller_.Receive(50);
    };
    wait_for("line 10");
    got += caller_.Receive(300);  // the door waits at the page prompt now
    at_prompt = got;
    caller_.Send("\r");
    wait_for("line 40");
    rest = got;
    caller_.Send("p");
  });
  EXPECT_EQ(api::HotkeyMenu(menu, "PQ"), 'P');
  // The join comes before the checks because the thread writes both strings.
  caller.join();
  EXPECT_NE(at_prompt.find("line 10"), std::string::npos) << at_prompt;
  EXPECT_EQ(at_prompt.find("line 30"), std::string::npos) << at_prompt;
  EXPECT_NE(rest.find("line 40"), std::string::npos) << rest;
}

TEST_F(HotkeyMenuTest, AMissingFileStillWaitsForAKey) {
  caller_.Send("q");
  EXPECT_EQ(api::HotkeyMenu(Text(dir_ / "NOSUCH.ANS"), "Q"), 'Q');
}

TEST_F(HotkeyMenuTest, NoKeysShowsTheFileAndAnswersZero) {
  const Text menu = Menu(3);
  // No key is sent here: with an empty set the call must return by itself.
  EXPECT_EQ(api::HotkeyMenu(menu, ""), 0);
  EXPECT_NE(Received().find("line 3"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
