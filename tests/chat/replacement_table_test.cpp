/*
 * Tests how the replacement table is read from WORDWRAP.CFG and how an entry splits into key and
 * replacement. Most tests write the file, load it through the path the chat itself uses and look
 * at the fixed-width entries. Others cover a file that is absent, is a directory or fails while
 * being read.
 */
#include "orvane/doorkit/chat/replacement_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/chat/chat_fixture.h"
#include "orvane/util/strings.h"

namespace orv::test {
namespace {

class ReplacementTableTest : public ChatTest {
 protected:
  ReplacementTable Load(const std::string& content) {
    WriteFile(dir_ / "WORDWRAP.CFG", content);
    return LoadReplacementTable(ReplacementTablePath());
  }
};

// "BTW by_the_way" has 14 characters, so 31 blanks fill it up to 45. Both CR LF and a bare LF end
// a line, and the empty line keeps AFTER out of the table.
TEST_F(ReplacementTableTest, LinesUpToTheFirstEmptyOneEachCutOrPaddedTo45) {
  const std::string long_line = "LONG " + std::string(300, 'y');
  const ReplacementTable table =
      Load("BTW by_the_way\r\nIMO in_my_opinion\n" + long_line + "\r\n\r\nAFTER never_read\r\n");
  ASSERT_EQ(table.count, 3);
  EXPECT_EQ(table.entries[0], Text("BTW by_the_way") + Text(31, ' '));
  EXPECT_EQ(table.entries[1].Length(), 45);
  EXPECT_EQ(table.entries[2], Text(long_line.substr(0, 45)));
}

TEST_F(ReplacementTableTest, ReadingStopsAfter25Entries) {
  std::string content;
  for (int i = 1; i <= 30; ++i) content += "K" + std::to_string(i) + " v\r\n";
  const ReplacementTable table = Load(content);
  ASSERT_EQ(table.count, 25);
  EXPECT_EQ(ReplacementKey(table.entries[24]), "K25");
}

TEST_F(ReplacementTableTest, MissingFileOrDirectoryGivesAnEmptyTable) {
  EXPECT_EQ(LoadReplacementTable(ReplacementTablePath()).count, 0);
  ASSERT_EQ(::mkdir((dir_ / "WORDWRAP.CFG").c_str(), 0755), 0);
  EXPECT_EQ(LoadReplacementTable(ReplacementTablePath()).count, 0);
}

// CR, LF and Ctrl-Z are left out of the junk because they would end the line or the file early.
// The length 6 is given explicitly, as the second line begins with zero bytes that would otherwise
// end the string.
TEST_F(ReplacementTableTest, BinaryJunkIsReadAsText) {
  std::string junk;
  for (int i = 1; i < 256; ++i) {
    if (i != '\r' && i != '\n' && i != 0x1A) junk += static_cast<char>(i);
  }
  const ReplacementTable table = Load(junk + "\n" + std::string("\0\0x y\n", 6));
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(table.entries[0], Text(junk.substr(0, 45)));
  // Ctrl-Z marks the end of a text file.
  EXPECT_EQ(Load("a b\x1a c d\ne f\n").count, 1);
}

// The entry is split at blanks before underscores become blanks, which is how "o_k" gives a key
// with a blank in it. Leading blanks are skipped and a third word is dropped.
TEST_F(ReplacementTableTest, KeyInCapitalsAndBothWithBlanksForUnderscores) {
  const struct {
    const char* entry;
    const char* key;
    const char* replacement;
  } cases[] = {
      {"btw by_the_way", "BTW", "by the way"},
      {"  o_k  all_right  ignored", "O K", "all right"},
      {"ALONE", "ALONE", ""},
      {"      ", "", ""},
  };
  for (const auto& c : cases) {
    const Text entry = PadCut(Text(c.entry), ReplacementTable::kEntryWidth, true);
    EXPECT_EQ(ReplacementKey(entry), c.key) << c.entry;
    EXPECT_EQ(ReplacementText(entry), c.replacement) << c.entry;
  }
}

TEST_F(ReplacementTableTest, AFailedReadIsTheRunTimeErrorStop) {
  // The process's own memory opens as a file whose first read fails.
  ASSERT_EQ(::symlink("/proc/self/mem", (dir_ / "WORDWRAP.CFG").c_str()), 0);
  // Starts at -1 so that a load which returns normally fails the check below.
  int code = -1;
  try {
    LoadReplacementTable(ReplacementTablePath());
  } catch (const TerminateSignal& stop) {
    code = stop.code;
  }
  EXPECT_GT(code, 0);
  bool reported = false;
  for (int row = 1; row <= Screen().Rows(); ++row) {
    if (Screen().RowText(row).View().find("Runtime error") != std::string_view::npos) {
      reported = true;
    }
  }
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace orv::test
