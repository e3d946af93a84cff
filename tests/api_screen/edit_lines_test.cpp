// The editor for an ASCII caller: line after line, and exactly the bytes
// such a terminal can take (no sequence at all).
#include "orvane/door/edit_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "orvane/door/edit_text.h"
#include "orvane/doorkit/output/pipeline.h"
#include "tests/api_input/api_input_fixture.h"

namespace orv::test {
namespace {

using Lines = std::vector<std::string>;

// The caller is set to ASC, so EditText works line by line here. Page pauses are off, which leaves
// the editor's own output as all there is to compare.
class EditLinesTest : public ApiInputTest {
 protected:
  void SetUp() override {
    ApiInputTest::SetUp();
    Drop().SetGraphicsMode("ASC");
    Session().PagePause = false;
    screen::Watch(80, 25);
    // Throws away what set-up sent; the first case compares everything received, from the help
    // line on.
    Received();
  }
  void TearDown() override {
    SetCallerBytesWatch(nullptr);
    ApiInputTest::TearDown();
  }
};

// Each script is queued whole before the editor starts, so it must end the editor itself with /s,
// Ctrl-Z or a Y to the question. A script without such an end would leave EditText waiting for
// keys.
TEST_F(EditLinesTest, KeyScriptsAndTheirBytes) {
  const std::string help = std::string(api::kEditAsciiHelp) + "\r\n";
  const std::string full = std::string(api::kEditFull) + "\r\n";
  // The leading line end is part of the question: neither an echoed /a nor text typed before Esc
  // has ended its line yet.
  const std::string ask = "\r\n" + std::string(api::kEditAbandon);
  const struct {
    const char* name;
    Lines start;
    std::string keys;
    // A max_columns of 0 sets no limit beyond the one the screen's width gives.
    int max_lines, max_columns;
    std::optional<Lines> result;
    // With 10 columns, "hello worlds" fills the line at "hello worl". Five backspaces and five
    // blanks then wipe " worl", the space included, and the word starts again on the next line.
    // With a text of 2 lines already full, "cde" echoes only "cd": two characters are enough for a
    // command, and as this is none, the notice comes again.
    std::string bytes;  // after the help line
  } cases[] = {
      {"lines, then /s",
       {},
       "hello\rthere\r/s\r",
       100,
       0,
       Lines{"hello", "there"},
       "hello\r\nthere\r\n/s\r\n"},
      {"BS and DEL erase",
       {},
       "helx\bp!\x7f\r/S\r",
       100,
       0,
       Lines{"help"},
       "helx\b \bp!\b \b\r\n/S\r\n"},
      {"BS at a line's start erases nothing",
       {},
       "\bab\r/s\r",
       100,
       0,
       Lines{"ab"},
       "ab\r\n/s\r\n"},
      {"a word past the last column moves down",
       {},
       "hello worlds\r/s\r",
       100,
       10,
       Lines{"hello", "worlds"},
       "hello worl\b\b\b\b\b     \r\nworlds\r\n/s\r\n"},
      {"a word longer than the line is cut",
       {},
       "abcdefg\r/s\r",
       100,
       5,
       Lines{"abcde", "fg"},
       "abcde\r\nfg\r\n/s\r\n"},
      {"Ctrl-Z saves with the line typed so far",
       {},
       "one\rabc\x1a",
       100,
       0,
       Lines{"one", "abc"},
       "one\r\nabc\r\n"},
      {"/a, then N goes on",
       {},
       "one\r/a\rntwo\r/s\r",
       100,
       0,
       Lines{"one", "two"},
       "one\r\n/a" + ask + "N\r\ntwo\r\n/s\r\n"},
      {"/a, then Y abandons", {}, "one\r/a\rxy", 100, 0, std::nullopt, "one\r\n/a" + ask + "Y\r\n"},
      {"Esc asks too and keeps the line",
       {},
       "ab\x1bnc\r/s\r",
       100,
       0,
       Lines{"abc"},
       "ab" + ask + "N\r\nabc\r\n/s\r\n"},
      {"a full text takes only a command",
       {},
       "a\rb\rcde\r/s\r",
       2,
       0,
       Lines{"a", "b"},
       "a\r\nb\r\n" + full + "cd\r\n" + full + "/s\r\n"},
      {"no wrap onto a line past the most",
       {},
       "ab\rcdef\r/s\r",
       2,
       3,
       Lines{"ab", "cde"},
       "ab\r\ncde\r\n" + full + "/s\r\n"},
      {"the text so far is shown first",
       {"first line", "second"},
       "third\r/s\r",
       100,
       0,
       Lines{"first line", "second", "third"},
       "first line\r\nsecond\r\nthird\r\n/s\r\n"},
      {"a text given past the limits is cut",
       {"a", "b"},
       "/s\r",
       1,
       0,
       Lines{"a"},
       "a\r\n" + full + "/s\r\n"},
      {"controls and named keys are dropped",
       {},
       "a\x01\x1b[Ab\t\n\r/s\r",
       100,
       0,
       Lines{"ab"},
       "ab\r\n/s\r\n"},
      {"codes are text",
       {},
       "@HANGUP@|01\r/s\r",
       100,
       0,
       Lines{"@HANGUP@|01"},
       "@HANGUP@|01\r\n/s\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    caller_.Send(c.keys);
    api::EditTextOptions options;
    options.max_lines = c.max_lines;
    options.max_columns = c.max_columns;
    EXPECT_EQ(api::EditText(c.start, options), c.result);
    const std::string bytes = Received();
    // The whole output is compared, so a stray byte anywhere fails the case, not just a wrong
    // echo.
    EXPECT_EQ(bytes, help + c.bytes);
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
  }
}

// With default options on an 80-column screen a line holds 79 characters, the last column staying
// free. The 100 letters contain no blank to wrap at, so they are cut into 79 and 21.
TEST_F(EditLinesTest, ALineIsNeverWiderThanTheCallersScreen) {
  caller_.Send(std::string(100, 'x') + "\r/s\r");
  const std::optional<Lines> result = api::EditText({});
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (Lines{std::string(79, 'x'), std::string(21, 'x')}));
}

}  // namespace
}  // namespace orv::test
