// --help, -h and --version of the door and its tool: standard output, exit 0,
// and nothing else taken for them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

struct InfoCase {
  const char* name;
  const char* program;
  const char* arg;
  const char* shows;
};
// The case's name in test listings, not its bytes.
void PrintTo(const InfoCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(ProgramInfo, GoesToStandardOutputAndExitsZero) {
  const InfoCase& c = GetParam();
  RunOptions o;
  o.args = {c.arg};
  const RunResult r = RunProgram(c.program, o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Both, ProgramInfo,
    ::testing::Values(InfoCase{"LastcallHelp", ORV_LASTCALL_BIN, "--help", "usage: lastcall NODE"},
                      InfoCase{"LastcallH", ORV_LASTCALL_BIN, "-h", "usage: lastcall NODE"},
                      InfoCase{"LastcallVersion", ORV_LASTCALL_BIN, "--version",
                               "lastcall (ORVANE Door Kit) 1.0Beta\n"},
                      InfoCase{"OrvboardHelp", ORV_ORVBOARD_BIN, "--help", "door32"},
                      InfoCase{"OrvboardH", ORV_ORVBOARD_BIN, "-h", "build SOURCE DIR"},
                      InfoCase{"OrvboardVersion", ORV_ORVBOARD_BIN, "--version",
                               "orvboard (ORVANE Door Kit) 1.0Beta\n"}),
    [](const ::testing::TestParamInfo<InfoCase>& p) { return std::string(p.param.name); });

// Any other first argument is the node number as ever: with no board set,
// the fatal startup message and exit 1, never the help.
TEST(ProgramInfoNotTaken, OtherWordsGoToTheStartup) {
  for (const char* arg : {"--HELP", "-help", "help", "--versions", "1"}) {
    SCOPED_TRACE(arg);
    TempDir dir;  // where the failed start's log line goes
    RunOptions o;
    o.args = {arg};
    o.cwd = dir.Path();
    const RunResult r = RunProgram(ORV_LASTCALL_BIN, o);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out.find("usage"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("ORVANE"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace orv::test
