// A board that hands over DOOR32.SYS: orvboard door32 makes the kit's files,
// and the door runs from the settings it prints, with the caller on the
// inherited handle.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lastcall/caller_records.h"
#include "tests/comm/comm_fixture.h"
#include "tests/support/board.h"

namespace orv::test {
namespace {

// Each printed line NAME=VALUE as an environment entry.
std::map<std::string, std::string> Assignments(const std::string& printed) {
  std::map<std::string, std::string> env;
  size_t start = 0;
  while (start < printed.size()) {
    size_t end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    const std::string line = printed.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return env;
}

struct Door32Case {
  const char* name;
  int comm_type;
  const char* suffix;  // of the printed setting
  bool telnet;
};

class Door32Run : public ::testing::TestWithParam<Door32Case> {
 protected:
  void SetUp() override {
    // The board's node as a sysop set it up, before any caller: the previous
    // caller's drop file is still there.
    board_.config.SetPortNumber(2);
    board_.config.SetCommType(1);
    board_.drop.SetUserName("Previous Caller");
    board_.Write();
    board_.WriteText("BBS1.DAT", "");
    LastCallerRecord call;
    call.SetNode(1);
    call.SetUserName(Text("Kim Tran"));
    call.SetLocation(Text("St. Paul, MN"));
    call.SetLoginTime(Text("09:36"));
    call.SetLogoutTime(Text("09:50"));
    call.SetBaudText(Text("9600"));
    call.SetOnlineSeconds(840);
    board_.AppendRecord("LASTCALL.DAT", call);
  }
  // The DOOR32.SYS a board writes for this caller, the handle being the
  // socket end the door inherits.
  std::string Door32Sys(int comm_type) const {
    return std::to_string(comm_type) + "\r\n" + std::to_string(pair_.door) +
           "\r\n38400\r\nLakeside BBS 2.1\r\n42\r\nAnn Lee\r\nannie\r\n20\r\n45\r\n1\r\n1\r\n";
  }
  RunResult Convert(const std::string& door32) const {
    board_.WriteText("DOOR32.SYS", door32);
    RunOptions o;
    o.args = {"door32", board_.Path("DOOR32.SYS"), board_.dir.Path()};
    o.env = board_.Env();  // the same clock as the door's run
    return RunProgram(ORV_ORVBOARD_BIN, o);
  }
  TestBoard board_;
  SocketPair pair_;
};

TEST_P(Door32Run, DoorRunsFromThePrintedSettings) {
  const Door32Case& c = GetParam();
  const RunResult converted = Convert(Door32Sys(c.comm_type));
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  // The port the sysop chose stays; the handle is the line.
  EXPECT_EQ(converted.out, "ORVANE_COM2=fd:" + std::to_string(pair_.door) + c.suffix + "\n");

  pair_.Send("x");
  const RunResult r = board_.Run({"1"}, Assignments(converted.out), "", {pair_.door});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string got = pair_.Receive();
  EXPECT_NE(got.find("Kim Tran"), std::string::npos) << got;
  EXPECT_NE(got.find("Press any key"), std::string::npos) << got;
  EXPECT_EQ(got.rfind("\xFF\xFB\x01", 0) == 0, c.telnet) << "telnet's offer to echo";
  // The status display names the caller by the handle, with 45 minutes.
  const ScreenDump screen = board_.ReadScreenDump();
  ASSERT_TRUE(screen.valid);
  EXPECT_NE(screen.Row(1).find("annie"), std::string::npos) << screen.Text();
  EXPECT_EQ(screen.Text().find("Previous Caller"), std::string::npos);
  EXPECT_EQ(screen.Text().find("Usertime expired"), std::string::npos) << screen.Text();
}

INSTANTIATE_TEST_SUITE_P(CommTypes, Door32Run,
                         ::testing::Values(Door32Case{"Serial", 1, "", false},
                                           Door32Case{"Telnet", 2, ",telnet", true}),
                         [](const ::testing::TestParamInfo<Door32Case>& p) {
                           return std::string(p.param.name);
                         });

// The door command docs/boards.md gives a board, run as a board runs it.
TEST_F(Door32Run, DocumentedDoorCommandRunsTheDoor) {
  const std::string doc = ReadFile(std::string(ORV_SOURCE_DIR) + "/docs/boards.md");
  const size_t at = doc.find("    sh -c 'cd /srv/orvane");
  ASSERT_NE(at, std::string::npos) << "no door command in docs/boards.md";
  std::string command = doc.substr(at + 4, doc.find('\n', at) - at - 4);
  auto replace_all = [&](const std::string& from, const std::string& to) {
    for (size_t p = command.find(from); p != std::string::npos;
         p = command.find(from, p + to.size())) {
      command.replace(p, from.size(), to);
    }
  };
  replace_all("/bbs/node1/DOOR32.SYS", board_.Path("DOOR32.SYS"));
  replace_all("/srv/orvane", board_.dir.Path());
  board_.WriteText("DOOR32.SYS", Door32Sys(2));

  pair_.Send("x");
  RunOptions o;
  o.args = {"-c", command};
  o.env = board_.Env();
  o.env.erase("ORVANE");  // the command sets it
  const std::string bin = ORV_ORVBOARD_BIN;
  o.env["PATH"] = bin.substr(0, bin.rfind('/')) + ":/usr/bin:/bin";
  o.keep_fds = {pair_.door};
  const RunResult r = RunProgram("/bin/sh", o);
  EXPECT_EQ(r.exit_code, 0) << command << "\n" << r.err;
  const std::string got = pair_.Receive();
  EXPECT_NE(got.find("Kim Tran"), std::string::npos) << got;
  EXPECT_EQ(got.rfind("\xFF\xFB\x01", 0), 0u) << "a telnet line";
  EXPECT_NE(board_.ReadScreenDump().Row(1).find("annie"), std::string::npos);
}

TEST_F(Door32Run, FieldsOfTheDropFileAndTheConfiguration) {
  const RunResult converted = Convert(Door32Sys(2));
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  DropFileRecord drop;
  const std::string bytes = ReadFile(board_.Path("ORVDOOR.1"));
  ASSERT_EQ(bytes.size(), size_t{DropFileRecord::kSize});
  std::copy(bytes.begin(), bytes.end(), drop.Data());
  EXPECT_EQ(drop.UserName().Str(), "annie");
  EXPECT_EQ(drop.RealName().Str(), "Ann Lee");
  EXPECT_EQ(drop.SecondsLeft(), 45 * 60);
  EXPECT_EQ(drop.TimeLeftBase().Str(), "12:00:00");  // the board's clock
  EXPECT_EQ(drop.GraphicsMode().Str(), "ANS");
  EXPECT_EQ(drop.SecurityLevel(), 20);
  EXPECT_EQ(drop.DropNodeNumber(), 1);
  EXPECT_EQ(drop.UserLocation().Str(), "") << "nothing left of the previous caller";
  SystemConfigRecord cfg;
  const std::string config = ReadFile(board_.Path("CONFIG.1"));
  ASSERT_EQ(config.size(), size_t{SystemConfigRecord::kSize});
  std::copy(config.begin(), config.end(), cfg.Data());
  EXPECT_EQ(cfg.BaudRate(), 38400);
  EXPECT_EQ(cfg.PortNumber(), 2);
  EXPECT_EQ(cfg.CommType(), 1);
  EXPECT_EQ(cfg.HomePath().Str(), board_.dir.Path()) << "the rest of the record kept";
}

TEST_F(Door32Run, LocalCallerGetsRateZeroAndNoLine) {
  std::string door32 = Door32Sys(0);
  door32.replace(door32.find("\r\n1\r\n1\r\n"), 8, "\r\n0\r\n1\r\n");  // ASCII
  const RunResult converted = Convert(door32);
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(converted.out, "");
  SystemConfigRecord cfg;
  const std::string config = ReadFile(board_.Path("CONFIG.1"));
  std::copy(config.begin(), config.end(), cfg.Data());
  EXPECT_EQ(cfg.BaudRate(), 0);
  DropFileRecord drop;
  const std::string bytes = ReadFile(board_.Path("ORVDOOR.1"));
  std::copy(bytes.begin(), bytes.end(), drop.Data());
  EXPECT_EQ(drop.GraphicsMode().Str(), "ASC");
}

}  // namespace
}  // namespace orv::test
