// "orvboard show" on a board of its own: the bytes a caller receives and the
// screen they draw.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/board.h"

namespace orv {
namespace {

using test::RunOptions;
using test::RunProgram;
using test::TestBoard;

class ShowCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.drop.SetUserName("Ada Lovelace");
    board_.drop.SetGraphicsMode("ANS");
    board_.drop.SetDropNodeNumber(1);
    board_.config.SetHomePath(Text(board_.dir.Path()));
    board_.Write();
    // Ada Lovelace is 12 characters, so the width of 14 leaves two blanks before the bar. X1E is
    // background 1 with foreground Eh and comes out as 1;33;44, bold yellow on blue.
    board_.WriteText("NEWS.ORV",
                     "@X1EHi @USERNAME@:A14@|@PAUSE@@HANGUP@\r\n\x1b[3;5HThere\r\nlast");
  }
  // Extra arguments go after the file name, so a test passes just the options it is about.
  test::RunResult Show(std::vector<std::string> args) {
    RunOptions options;
    options.args = {"show", board_.Path("NEWS.ORV")};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env = board_.Env();
    return RunProgram(ORV_ORVBOARD_BIN, options);
  }
  TestBoard board_;
};

TEST_F(ShowCommandTest, CallerBytes) {
  const test::RunResult ansi = Show({});
  EXPECT_EQ(ansi.exit_code, 0) << ansi.err;
  EXPECT_EQ(ansi.out, "\x1b[1;33;44mHi Ada Lovelace  |@PAUSE@@HANGUP@\r\n\x1b[3;5HThere\r\nlast");
  const test::RunResult plain = Show({"--mode", "asc"});
  // Mode asc drops the colour sequence made from @X1E but passes on the cursor sequence that
  // stands in the file itself.
  EXPECT_EQ(plain.out, "Hi Ada Lovelace  |@PAUSE@@HANGUP@\r\n\x1b[3;5HThere\r\nlast");
}

TEST_F(ShowCommandTest, Screen) {
  const test::RunResult r = Show({"--screen"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto row_start = [&](int row) {
    // A row takes 81 bytes of the output, so row 3 starts at byte 2 * 81 = 162.
    return r.out.substr(static_cast<size_t>(row - 1) * 81, 24);
  };
  EXPECT_EQ(row_start(1), "Hi Ada Lovelace  |@PAUSE");
  // The cursor sequence 3;5 starts the word in column 5, behind four blanks.
  EXPECT_EQ(row_start(3), "    There               ");
  EXPECT_EQ(row_start(4), "last                    ");
  EXPECT_EQ(r.out.size(), 24u * 81u);
}

TEST_F(ShowCommandTest, BadUse) {
  // A bad option value exits with 2, a missing file with 1.
  EXPECT_EQ(Show({"--node", "0"}).exit_code, 2);
  EXPECT_EQ(Show({"--mode", "RIP"}).exit_code, 2);
  RunOptions options;
  options.args = {"show", board_.Path("MISSING.ORV")};
  options.env = board_.Env();
  EXPECT_EQ(RunProgram(ORV_ORVBOARD_BIN, options).exit_code, 1);
}

}  // namespace
}  // namespace orv
