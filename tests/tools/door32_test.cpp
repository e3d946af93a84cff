// orvboard door32 on DOOR32.SYS files a board could write, good and bad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/system_config.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

// One value per line, eleven in all: comm type 2, handle 7, baud rate, board, record number, real
// name, handle, security level, minutes, emulation 1, node 3. Tests below patch it by position, at
// the first byte, six bytes from the end and around the 45, so changing a value's length can break
// them.
const char kGood[] =
    "2\r\n7\r\n115200\r\nLakeside BBS 2.1\r\n42\r\nAnn Lee\r\nannie\r\n20\r\n45\r\n1\r\n3\r\n";

// Runs the tool on a directory that has configurations for nodes 1 and 3. Node 2 is left without
// one, which the file-error test relies on.
class Door32Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemConfigRecord cfg;
    cfg.SetBoardName(Text("Kept"));
    cfg.SetPortNumber(1);
    cfg.SetCommType(2);
    // HomePath is the directory handed to the tool; any other would make it refuse the run without
    // --force.
    cfg.SetHomePath(Text(dir_.Path()));
    config_ = std::string(reinterpret_cast<const char*>(cfg.Data()), SystemConfigRecord::kSize);
    for (int node : {1, 3}) WriteFile(dir_ / ("CONFIG." + std::to_string(node)), config_);
  }
  // Replaces DOOR32.SYS on each call but leaves drop files from earlier runs in place, so a check
  // that a file is absent covers all runs of the test so far. The clock stands just before
  // midnight, which gives the base time a recognisable value.
  RunResult Run(const std::string& door32, std::vector<std::string> extra = {}) const {
    WriteFile(dir_ / "DOOR32.SYS", door32);
    RunOptions o;
    o.args = {"door32", dir_ / "DOOR32.SYS", dir_.Path()};
    o.args.insert(o.args.end(), extra.begin(), extra.end());
    o.env = {{"ORVANE_CLOCK", "2026-12-22T23:59:30"}};
    return RunProgram(ORV_ORVBOARD_BIN, o);
  }
  DropFileRecord Drop(const std::string& name) const {
    DropFileRecord drop;
    const std::string bytes = ReadFile(dir_ / name);
    EXPECT_EQ(bytes.size(), size_t{DropFileRecord::kSize}) << name;
    // Copied when the size matches, since a longer file would overrun the record. Otherwise the
    // check above fails the test and a blank record is returned.
    if (bytes.size() == DropFileRecord::kSize) std::copy(bytes.begin(), bytes.end(), drop.Data());
    return drop;
  }
  TempDir dir_;
  std::string config_;
};

TEST_F(Door32Tool, NodeFromTheFileOrTheOption) {
  RunResult r = Run(kGood);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "ORVANE_COM1=fd:7,telnet\n");
  EXPECT_EQ(Drop("ORVDOOR.3").DropNodeNumber(), 3);
  EXPECT_EQ(Drop("ORVDOOR.3").TimeLeftBase().Str(), "23:59:30");
  EXPECT_FALSE(PathExists(dir_ / "ORVDOOR.1"));

  // The option wins over the node 3 on the file's last line.
  r = Run(kGood, {"--node", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Drop("ORVDOOR.1").DropNodeNumber(), 1);
  EXPECT_EQ(Drop("ORVDOOR.1").UserName().Str(), "annie");
}

TEST_F(Door32Tool, EmulationGivesTheGraphicsMode) {
  const struct {
    char emulation;
    const char* mode;
  } cases[] = {{'0', "ASC"}, {'1', "ANS"}, {'2', "ANS"}, {'3', "ANS"}, {'4', "ANS"}};
  for (const auto& c : cases) {
    std::string door32 = kGood;
    door32[door32.size() - 6] = c.emulation;  // line 10, before "\r\n3\r\n"
    const RunResult r = Run(door32);
    ASSERT_EQ(r.exit_code, 0) << c.emulation << r.err;
    EXPECT_EQ(Drop("ORVDOOR.3").GraphicsMode().Str(), c.mode) << c.emulation;
  }
}

// Lines may end in LF alone; an empty handle takes the real name; lines
// after the eleventh are a board's own.
TEST_F(Door32Tool, LenientWhereBoardsDiffer) {
  // Comm type 1 prints the descriptor without telnet. The level of 255 is the top of its range,
  // and 0 minutes is accepted and becomes 0 seconds.
  const RunResult r = Run("1\n4\n19200\nBoard\n1\nAnn Lee\n\n255\n0\n1\n3\nextra line\nand more\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "ORVANE_COM1=fd:4\n");
  const DropFileRecord drop = Drop("ORVDOOR.3");
  EXPECT_EQ(drop.UserName().Str(), "Ann Lee");
  EXPECT_EQ(drop.SecurityLevel(), 255);
  EXPECT_EQ(drop.SecondsLeft(), 0);
}

// The file the door reads: QTDOOR.<node> when the configuration asks for it.
TEST_F(Door32Tool, WritesTheAlternateDropFileWhenConfigured) {
  // Starts from the fixture's configuration bytes and changes one field, so HomePath still matches
  // the directory.
  SystemConfigRecord cfg;
  std::copy(config_.begin(), config_.end(), cfg.Data());
  cfg.SetUseAltDropFile(true);
  WriteFile(dir_ / "CONFIG.3",
            std::string(reinterpret_cast<const char*>(cfg.Data()), SystemConfigRecord::kSize));
  const RunResult r = Run(kGood);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Drop("QTDOOR.3").UserName().Str(), "annie");
  EXPECT_FALSE(PathExists(dir_ / "ORVDOOR.3"));
}

// The door reads its drop file from the configuration's HomePath: a DIR that
// is not that directory would leave the door the previous caller's file.
TEST_F(Door32Tool, AHomePathElsewhereIsRefusedUnlessForced) {
  TempDir home;
  SystemConfigRecord cfg;
  std::copy(config_.begin(), config_.end(), cfg.Data());
  cfg.SetHomePath(Text(home.Path()));
  const std::string config(reinterpret_cast<const char*>(cfg.Data()), SystemConfigRecord::kSize);
  WriteFile(dir_ / "CONFIG.3", config);

  RunResult r = Run(kGood);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the door reads its drop file from " + home.Path() + " (the HomePath of " +
                       (dir_ / "CONFIG.3") + "), not from " + dir_.Path() +
                       "; give that directory, or --force"),
            std::string::npos)
      << r.err;
  // A refusal prints no setting on stdout, so a script that uses the output cannot start a door on
  // a stale drop file.
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(PathExists(dir_ / "ORVDOOR.3"));
  EXPECT_FALSE(PathExists(home / "ORVDOOR.3"));
  EXPECT_EQ(ReadFile(dir_ / "CONFIG.3"), config) << "configuration untouched";

  // Forced, the tool writes to HomePath and not to the directory it was given. The notice goes to
  // stderr, so stdout still holds just the setting.
  r = Run(kGood, {"--force"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "orvboard: door32: the caller's drop file is " + (home / "ORVDOOR.3") + "\n");
  EXPECT_EQ(r.out, "ORVANE_COM1=fd:7,telnet\n");
  EXPECT_FALSE(PathExists(dir_ / "ORVDOOR.3"));
  const std::string written = ReadFile(home / "ORVDOOR.3");
  // Must stop the test on a mismatch, because the copy below takes its length from the file and
  // not from the record.
  ASSERT_EQ(written.size(), size_t{DropFileRecord::kSize});
  DropFileRecord drop;
  std::copy(written.begin(), written.end(), drop.Data());
  EXPECT_EQ(drop.UserName().Str(), "annie");

  // The same directory written another way is the same directory.
  const std::string other_way = dir_.Path() + "/./";
  cfg.SetHomePath(Text(other_way));
  WriteFile(dir_ / "CONFIG.3",
            std::string(reinterpret_cast<const char*>(cfg.Data()), SystemConfigRecord::kSize));
  r = Run(kGood);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(PathExists(dir_ / "ORVDOOR.3"));
}

// The utf8 option is appended after telnet where there is one. A local session, comm type 0, has
// no descriptor to pass, so nothing is printed even with the option, and the exit code is still 0.
TEST_F(Door32Tool, Utf8AddsToThePrintedLine) {
  const struct {
    const char* comm_type;
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {"2", {}, "ORVANE_COM1=fd:7,telnet\n"},
      {"2", {"--utf8"}, "ORVANE_COM1=fd:7,telnet,utf8\n"},
      {"1", {"--utf8"}, "ORVANE_COM1=fd:7,utf8\n"},
      {"0", {"--utf8"}, ""},
  };
  for (const auto& c : cases) {
    std::string door32 = kGood;
    door32[0] = c.comm_type[0];
    const RunResult r = Run(door32, c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.comm_type;
  }
}

TEST_F(Door32Tool, MalformedFilesAreRejectedByLine) {
  // Builds the good file with line n, counted from 1, replaced by value: it splits at each CRLF,
  // swaps one entry and joins the lines again. The search finds an end for every line because
  // kGood ends in CRLF.
  auto with_line = [](int n, const std::string& value) {
    std::vector<std::string> lines;
    std::string all = kGood;
    for (size_t at = 0; at < all.size();) {
      const size_t end = all.find("\r\n", at);
      lines.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    lines[static_cast<size_t>(n - 1)] = value;
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
  };
  // Several values sit just past a limit, such as level 256 where 255 is allowed and node 0 where
  // 1 is the lowest. Others are cut short, empty or binary; the binary one is built with an
  // explicit length because it contains NUL bytes.
  const struct {
    std::string file;
    const char* message;  // after "DOOR32.SYS: "
  } cases[] = {
      {with_line(1, "3"), "line 1: the comm type (0 local, 1 serial, 2 telnet): expected"},
      {with_line(1, "telnet"), "line 1: the comm type"},
      {with_line(2, "-1"), "line 2: the comm or socket handle: expected a whole number from 0"},
      {with_line(3, "fast"), "line 3: the baud rate"},
      {with_line(3, "0"), "line 3: a baud rate of 0 is a local session"},
      {with_line(5, "x"), "line 5: the caller's record number"},
      {with_line(6, std::string(31, 'n')), "line 6: the caller's real name of 31 characters"},
      {with_line(7, "an\x1B[2Jnie"),
       "line 7: the caller's handle holds a control byte: 'an\\x1B[2Jnie'"},
      {with_line(8, "256"), "line 8: the security level: expected a whole number from 0 to 255"},
      {with_line(9, "-5"), "line 9: the minutes left"},
      {with_line(10, "5"), "line 10: the emulation"},
      {with_line(11, "0"), "line 11: the node number: expected a whole number from 1 to 225"},
      {"2\r\n7\r\n115200\r\n", "line 4: missing: the board's name and version"},
      {"", "line 1: missing"},
      {std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       "line 1: the comm type"},
  };
  for (const auto& c : cases) {
    const RunResult r = Run(c.file);
    EXPECT_EQ(r.exit_code, 1) << c.message;
    // Looks for the message as a part of the output, so a case may give just its beginning.
    EXPECT_NE(r.err.find("orvboard: " + (dir_ / "DOOR32.SYS") + ": " + c.message),
              std::string::npos)
        << c.message << "\ngot: " << r.err;
    // A control byte from the file has to appear as the text \x1B, since printed raw it could act
    // on the terminal that shows the error.
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << "raw bytes in: " << r.err;
    EXPECT_FALSE(PathExists(dir_ / "ORVDOOR.3"));
    EXPECT_EQ(ReadFile(dir_ / "CONFIG.3"), config_) << "configuration untouched";
  }
  // Every bad line is named, not only the first.
  std::string two_bad = with_line(8, "x");
  two_bad = two_bad.replace(two_bad.find("\r\n45\r\n"), 6, "\r\nlots\r\n");
  const RunResult r = Run(two_bad);
  EXPECT_NE(r.err.find("line 8:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 9:"), std::string::npos) << r.err;
}

// Exit code 2 stands for a wrong command line and 1 for a file that cannot be used. In both groups
// the message names the offending option or file.
TEST_F(Door32Tool, UsageAndFileErrorsSayWhy) {
  // 226 is one past the highest node number. The file itself names a valid node, so the error must
  // come from the option.
  RunResult r = Run(kGood, {"--node", "226"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("orvboard: door32: --node: expected a node number from 1 to 225, got "
                       "'226'"),
            std::string::npos)
      << r.err;
  r = Run(kGood, {"--nodes", "2"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("unknown option '--nodes'"), std::string::npos) << r.err;

  r = Run(kGood, {"--node", "2"});  // no CONFIG.2
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(
      r.err.find("orvboard: cannot read " + (dir_ / "CONFIG.2") + ": No such file or directory"),
      std::string::npos)
      << r.err;
  EXPECT_FALSE(PathExists(dir_ / "ORVDOOR.2"));

  // A configuration of the wrong size is refused before a drop file is written. ORVDOOR.3 can be
  // checked for absence because no earlier run in this test succeeded.
  WriteFile(dir_ / "CONFIG.3", "short");
  r = Run(kGood);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("holds 5 bytes, a node configuration 10000"), std::string::npos) << r.err;
  EXPECT_FALSE(PathExists(dir_ / "ORVDOOR.3"));
}

}  // namespace
}  // namespace orv::test
