// What a door can ask beyond the caller's name: the caller's phone, calls and
// screen, the board's name and sysop (from another board's drop file where it
// has them, as @PHONE@, @CALLS@, @BOARDNAME@ and @SYSOP@ show them), the
// door's directory and its own arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvane/door/session_info.h"
#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/core/built_in_board.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "tests/support/test_kit.h"

namespace orv::test {
namespace {

class DoorFactsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartTestKit(); }
  void TearDown() override { StartDropFile() = BoardDropFile{}; }

  static std::string Expanded(const char* text) {
    Pieces pieces;
    ExpandCodes(Text(text), &pieces, false);
    return pieces[0].Str() + pieces[1].Str() + pieces[2].Str();
  }
};

TEST_F(DoorFactsTest, TheDropFilesPhoneAndCallsReachTheRecordTheCodesAndTheCaller) {
  BoardDropFile file;
  file.user_name = "Ada";
  file.phone = "555-0142";
  file.calls = 1234;
  FillDropRecord(file, "12:00:00", &Drop());
  EXPECT_EQ(Expanded("@PHONE@/@CALLS@"), "555-0142/1234");
  const Caller c = session_info::CurrentCaller();
  EXPECT_EQ(c.phone, "555-0142");
  EXPECT_EQ(c.calls, 1234);
  // A format without them leaves them empty.
  FillDropRecord(BoardDropFile{}, "12:00:00", &Drop());
  EXPECT_EQ(session_info::CurrentCaller().phone, "");
  EXPECT_EQ(session_info::CurrentCaller().calls, 0);
}

TEST_F(DoorFactsTest, TheCallersScreenFromTheDropFileElseThePage) {
  const struct {
    int columns, rows, page;
    int want_columns, want_rows;
  } cases[] = {
      {132, 50, 24, 132, 50},                     // the file says
      {0, 0, 24, 80, 25},                         // the page and its prompt row
      {0, 0, 42, 80, 43},     {0, 0, 0, 80, 25},  // nothing says: a PC's screen
      {100, 0, 30, 100, 31},
  };
  for (const auto& c : cases) {
    StartDropFile().screen_columns = c.columns;
    StartDropFile().screen_rows = c.rows;
    Drop().SetPageLength(static_cast<uint8_t>(c.page));
    const Caller caller = session_info::CurrentCaller();
    EXPECT_EQ(caller.screen_columns, c.want_columns) << c.columns << "x" << c.rows;
    EXPECT_EQ(caller.screen_rows, c.want_rows) << c.columns << "x" << c.rows << " " << c.page;
  }
}

TEST_F(DoorFactsTest, ADoorWithoutABoardTakesTheBoardsNamesFromItsDropFile) {
  LoadBuiltInConfig(".");
  EXPECT_EQ(session_info::CurrentBoard().name, "ORVANE Door Kit");
  EXPECT_EQ(session_info::CurrentBoard().sysop, "Sysop");
  BoardDropFile file;
  file.board_name = "The Lighthouse";
  file.sysop_name = "Grace H";
  UseDropFileBoardNames(file);
  EXPECT_EQ(session_info::CurrentBoard().name, "The Lighthouse");
  EXPECT_EQ(session_info::CurrentBoard().sysop, "Grace H");
  EXPECT_EQ(Expanded("@BOARDNAME@ by @SYSOP@"), "The Lighthouse by Grace H");
  // A file that names neither keeps what is there.
  UseDropFileBoardNames(BoardDropFile{});
  EXPECT_EQ(session_info::CurrentBoard().name, "The Lighthouse");
}

TEST_F(DoorFactsTest, TheDoorsOwnArgumentsAreTheWordsAfterTheNode) {
  const std::string kLongWord(300, 'w');
  const struct {
    std::vector<const char*> argv;
    bool quick;
    std::vector<std::string> want;
  } cases[] = {
      {{"door", "3"}, false, {}},
      {{"door", "3", "alpha", "beta gamma"}, false, {"alpha", "beta gamma"}},
      // The kit's options anywhere are taken out; the door's own stay.
      {{"door", "--utf8", "3", "--level", "2", "--dropfile", "x/DOOR.SYS", "-v"},
       false,
       {"--level", "2", "-v"}},
      {{"door", "3", "--", "--utf8"}, false, {"--utf8"}},
      {{"door", "3", "QUICK", "alpha"}, true, {"alpha"}},
      {{"door", "3", kLongWord.c_str()}, false, {kLongWord}},  // longer than a Text
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    Kit().QuickStart = c.quick;
    EXPECT_EQ(session_info::DoorArguments(), c.want) << c.argv.size();
  }
  Kit().QuickStart = false;
}

TEST_F(DoorFactsTest, TheDoorsDirectoryAsALinuxPath) {
  Config().SetHomePath(".");
  EXPECT_EQ(session_info::DoorDirectory(), ".");
  Config().SetHomePath("/srv/doors/wall");
  EXPECT_EQ(session_info::DoorDirectory(), "/srv/doors/wall");
  Config().SetHomePath("");
  EXPECT_EQ(session_info::DoorDirectory(), ".");
}

}  // namespace
}  // namespace orv::test
