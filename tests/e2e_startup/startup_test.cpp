// The real door binary started as a board starts it: the fatal startup
// messages, a good start, the drop-file choice and the string-base limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board.h"

namespace orv::test {
namespace {

const std::string kBanner = "ORVANE Door Kit Version 1.0Beta";
// The 76-column line under the banner. The character takes several bytes in UTF-8, so it is
// appended as a string rather than given as a fill character.
std::string Rule() {
  std::string r;
  for (int i = 0; i < 76; ++i) r += "\u2500";
  return r;
}
const std::string kSquare = "\u25A0 ";  // CP437 254

// Exit 1 with the banner, the rule and the message, on standard error and
// as the first three rows of the final screen.
void ExpectFatal(const TestBoard& board, const RunResult& r, const std::string& message) {
  EXPECT_EQ(r.exit_code, 1) << r.err;
  // The three lines are searched for as one block, so they must follow each other directly on
  // standard error, though other output may surround them.
  const std::string lines = kBanner + "\n" + Rule() + "\n" + kSquare + message + "\n";
  EXPECT_NE(r.err.find(lines), std::string::npos) << "stderr:\n" << r.err;
  ScreenDump dump = board.ReadScreenDump();
  // A failed assertion here returns from this helper only; the calling test goes on with its next
  // case.
  ASSERT_TRUE(dump.valid) << "no screen dump";
  EXPECT_EQ(dump.TrimmedRow(1), kBanner);
  EXPECT_EQ(dump.TrimmedRow(2), Rule());
  EXPECT_EQ(dump.TrimmedRow(3), kSquare + message);
  // An empty fourth row shows that nothing was drawn below the message.
  EXPECT_EQ(dump.TrimmedRow(4), "");
}

TEST(StartupFatalTest, OrvaneUnsetOrEmpty) {
  TestBoard board;
  board.Write();
  // An absent variable and one set to nothing must give the same message.
  for (const std::string& value : {TestBoard::kUnset, std::string()}) {
    RunResult r = board.Run({"1"}, {{"ORVANE", value}});
    ExpectFatal(board, r, "Set enviromentstring (e.g. SET ORVANE=C:\\ORVANE)");
  }
}

TEST(StartupFatalTest, BadNodeNumbers) {
  TestBoard board;
  board.Write();
  // No argument, an empty one, both neighbours of the range (0 and 226), a negative number, a
  // word, a digit with a trailing space, and QUICK standing where the node belongs.
  const std::vector<std::vector<std::string>> args = {{},     {""},    {"0"},  {"226"},
                                                      {"-1"}, {"one"}, {"1 "}, {"QUICK"}};
  for (const auto& a : args) {
    // The quotes make the trailing space of the "1 " case visible in a failure report.
    SCOPED_TRACE(a.empty() ? "<none>" : "'" + a[0] + "'");
    ExpectFatal(board, board.Run(a), "Nodenumber expected on Commandline [1-225]");
  }
}

TEST(StartupFatalTest, MissingConfigurationNamesTheFileAsTyped) {
  TestBoard board;  // nothing written
  const std::string home = board.dir.Path();
  ExpectFatal(board, board.Run({"1"}), home + "\\CONFIG.1 does not exist!");
  // With a home that already ends in a backslash the expected text still holds a single one before
  // CONFIG.1, so the separator must not be doubled.
  ExpectFatal(board, board.Run({"1"}, {{"ORVANE", home + "\\"}}),
              home + "\\CONFIG.1 does not exist!");
  // 225 is the top of the accepted range: it gets past the number check and fails only on its
  // absent file.
  ExpectFatal(board, board.Run({"225"}), home + "\\CONFIG.225 does not exist!");
}

TEST(StartupFatalTest, LeadingZeroNodeIsTestedAsTyped) {
  TestBoard board;
  board.node = 7;
  board.drop.SetDropNodeNumber(7);
  board.Write();  // CONFIG.7 only
  // Node 7 has its file, yet "07" fails, because the existence test uses the argument's text and
  // not its value.
  ExpectFatal(board, board.Run({"07"}), board.dir.Path() + "\\CONFIG.07 does not exist!");
}

// The name as typed passes the existence test; the record comes from the
// file named with the number.
TEST(StartupTest, LeadingZeroNodeReadsTheConfigurationOfTheNumber) {
  TestBoard board;
  board.node = 7;
  board.drop.SetDropNodeNumber(7);
  board.Write();
  board.WriteText("CONFIG.07", "");
  RunResult r = board.Run({"07"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ScreenDump dump = board.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  EXPECT_NE(dump.Row(1).find("Test Caller"), std::string::npos) << dump.Text();
}

class GoodStartTest : public ::testing::TestWithParam<const char*> {};

// Runs the door with the node alone or with one further argument; each form must reach the same
// status display in the top two rows of a 25-row screen.
TEST_P(GoodStartTest, ExitsZeroWithTheStatusDisplayOnTop) {
  TestBoard board;
  board.Write();
  std::vector<std::string> args = {"1"};
  // An empty parameter stands for the node alone, so no second argument is passed at all.
  if (*GetParam()) args.push_back(GetParam());
  RunResult r = board.Run(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ScreenDump dump = board.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  EXPECT_EQ(dump.rows.size(), 25u);
  EXPECT_NE(dump.Row(1).find("Test Caller"), std::string::npos) << dump.Text();
  EXPECT_NE(dump.Row(2).find("Testville"), std::string::npos) << dump.Text();
  // Status colours of the configuration: background 1.
  EXPECT_EQ(dump.Attr(1, 1) & 0x70, 0x10);
  // Attr takes the column first, then the row, so the two checks cover the first cell of row 1 and
  // the last cell of row 2. The mask 0x70 keeps the background bits: 0x10 is background 1 whatever
  // the foreground.
  EXPECT_EQ(dump.Attr(80, 2) & 0x70, 0x10);
}

// Builds the test name suffix, which GoogleTest requires to be non-empty, unique and free of
// punctuation. The empty argument becomes NodeOnly and "5" becomes Count5, while QUICK and quick
// stay as they are and differ by case.
std::string ArgumentName(const ::testing::TestParamInfo<const char*>& info) {
  const std::string arg = info.param;
  if (arg.empty()) return "NodeOnly";
  return arg[0] >= '0' && arg[0] <= '9' ? "Count" + arg : arg;
}

INSTANTIATE_TEST_SUITE_P(Arguments, GoodStartTest, ::testing::Values("", "QUICK", "quick", "5"),
                         ArgumentName);

// One combination of drop files present and the configuration switch, with the caller name that
// shows which file was read.
struct DropChoice {
  const char* label;
  bool board_file;
  bool alternative_file;
  bool use_alternative;
  const char* expected_name;
};

class DropChoiceTest : public ::testing::TestWithParam<DropChoice> {};

TEST_P(DropChoiceTest, StatusLineShowsTheChosenCaller) {
  const DropChoice& c = GetParam();
  TestBoard board;
  board.config.SetUseAltDropFile(c.use_alternative);
  board.Write();
  // Write has just created the board's own drop file, so the case without it has to delete it
  // afterwards.
  if (!c.board_file) std::remove(board.Path("ORVDOOR.1").c_str());
  if (c.alternative_file) {
    // A copy of the board's record with only the user name changed, so the name on the status line
    // alone tells the two files apart.
    DropFileRecord alt = board.drop;
    alt.SetUserName("Alt Caller");
    WriteFile(board.Path("QTDOOR.1"),
              std::string(reinterpret_cast<const char*>(alt.Data()), DropFileRecord::kSize));
  }
  RunResult r = board.Run({"1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ScreenDump dump = board.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  EXPECT_NE(dump.Row(1).find(c.expected_name), std::string::npos) << dump.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Files, DropChoiceTest,
    ::testing::Values(DropChoice{"BothAlternativeOn", true, true, true, "Alt Caller"},
                      DropChoice{"BothAlternativeOff", true, true, false, "Test Caller"},
                      DropChoice{"OnlyAlternativeOn", false, true, true, "Alt Caller"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(StartupStringBaseTest, FewerThan150RecordsIsRuntimeError100) {
  // 149 is the last count that fails; the next test starts at 150.
  for (int records : {1, 149}) {
    TestBoard board;
    board.string_records = records;
    board.Write();
    RunResult r = board.Run({"1"});
    EXPECT_EQ(r.exit_code, 100) << records;
    EXPECT_NE(r.err.find("Runtime error 100"), std::string::npos) << r.err;
    // The error must reach the local screen as well as standard error; FindRow gives a row number
    // above 0 when the text is there.
    ScreenDump dump = board.ReadScreenDump();
    EXPECT_GT(dump.FindRow("Runtime error 100"), 0) << dump.Text();
  }
}

TEST(StartupStringBaseTest, From150RecordsOrWithoutAFileTheDoorRuns) {
  // 150 is the smallest base accepted, and 199, 200 and 201 surround a second round count to show
  // that nothing changes there.
  for (int records : {0, 150, 199, 200, 201}) {
    TestBoard board;
    board.string_records = records;
    board.Write();
    RunResult r = board.Run({"1"});
    EXPECT_EQ(r.exit_code, 0) << records << " records: " << r.err;
  }
}

TEST(StartupStringBaseTest, QuickStartIgnoresABrokenBase) {
  TestBoard board;
  // Ten records would end a normal start with runtime error 100, so exit 0 here shows that QUICK
  // avoids that check.
  board.string_records = 10;
  board.Write();
  RunResult r = board.Run({"1", "QUICK"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace orv::test
