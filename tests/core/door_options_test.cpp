// The kit's own options on a door's command line, and the line a drop file
// gives the port.
#include "orvane/doorkit/core/door_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/doorkit/core/testing.h"

namespace orv {
namespace {

// Options may stand before or after the door's own arguments, which keep their order. "--" ends
// the search and is itself removed, so a later "--local" reaches the door. When options clash, the
// fields are still filled in and error tells why the start must be refused, so a caller has to
// look at error before using the rest.
TEST(DoorOptions, TheKitsOptionsComeOutTheDoorsStay) {
  struct Case {
    std::vector<std::string> args;  // after the program
    std::vector<std::string> rest;  // after the program
    std::string drop_file;
    bool local;
    std::string name;
    std::string door_dir;
    bool utf8;
    std::string error;
  };
  const Case cases[] = {
      {{"1", "15"}, {"1", "15"}, "", false, "", "", false, ""},
      {{"--dropfile", "DOOR32.SYS", "10"}, {"10"}, "DOOR32.SYS", false, "", "", false, ""},
      {{"-D", "/bbs/CHAIN.TXT", "2", "QUICK", "--utf8"},
       {"2", "QUICK"},
       "/bbs/CHAIN.TXT",
       false,
       "",
       "",
       true,
       ""},
      {{"--dropfile=DOOR.SYS", "--door-dir", "/doors/x"},
       {},
       "DOOR.SYS",
       false,
       "",
       "/doors/x",
       false,
       ""},
      {{"-L", "--name", "Sam Sysop"}, {}, "", true, "Sam Sysop", "", false, ""},
      // A board may pass "-1"; a door's own option is the door's.
      {{"-1", "--fast"}, {"-1", "--fast"}, "", false, "", "", false, ""},
      {{"--", "--local"}, {"--local"}, "", false, "", "", false, ""},
      {{"--dropfile"}, {}, "", false, "", "", false, "--dropfile needs the path of the drop file"},
      {{"-L", "-D", "DOOR.SYS"},
       {},
       "DOOR.SYS",
       true,
       "",
       "",
       false,
       "--local and --dropfile exclude each other"},
      {{"--name", "Sam"},
       {},
       "",
       false,
       "Sam",
       "",
       false,
       "--name is for a local session (--local)"},
      {{"--door-dir", "/x", "1"},
       {"1"},
       "",
       false,
       "",
       "/x",
       false,
       "--door-dir is for a door without a board (--dropfile or --local)"},
  };
  for (const Case& c : cases) {
    // The program name is put in front on both sides, because TakeDoorOptions expects it as the
    // first element and hands it back.
    std::vector<std::string> args = {"door"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    DoorOptions o;
    const std::vector<std::string> rest = TakeDoorOptions(args, &o);
    std::vector<std::string> expected = {"door"};
    expected.insert(expected.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(o.drop_file, c.drop_file);
    EXPECT_EQ(o.local, c.local);
    EXPECT_EQ(o.name, c.name);
    EXPECT_EQ(o.door_dir, c.door_dir);
    EXPECT_EQ(o.utf8, c.utf8);
    EXPECT_EQ(o.error, c.error);
  }
}

// The handle becomes an "fd:" setting in ORVANE_COM1. A socket adds "telnet", a serial line does
// not, and "utf8" comes last when asked for. A setting that is already there stays unchanged, even
// with utf8 requested.
TEST(DoorOptions, TheDropFilesLineBecomesThePortsSetting) {
  struct Case {
    BoardLine::Kind kind;
    int handle;
    bool utf8;
    const char* preset;   // ORVANE_COM1 before, nullptr: unset
    const char* setting;  // after
  };
  using K = BoardLine::Kind;
  const Case cases[] = {
      {K::kSocket, 2, false, nullptr, "fd:2,telnet"},
      {K::kSocket, 2, true, nullptr, "fd:2,telnet,utf8"},
      {K::kSerial, 2, true, nullptr, "fd:2,utf8"},
      {K::kSocket, 2, true, "tty:/dev/ttyS0", "tty:/dev/ttyS0"},  // the sysop's wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // Clears the kit's configuration, so the rate and port checked below come from this case and
    // not from the one before.
    ResetKit();
    // The variable belongs to the whole process and outlives a case, so it is set or removed each
    // time before UseDropFileLine reads it.
    if (c.preset) {
      setenv("ORVANE_COM1", c.preset, 1);
    } else {
      unsetenv("ORVANE_COM1");
    }
    BoardDropFile file;
    file.line.kind = c.kind;
    file.line.handle = c.handle;
    file.line.baud = 38400;
    std::string fault;
    ASSERT_TRUE(UseDropFileLine("DOOR32.SYS", file, c.utf8, &fault)) << fault;
    EXPECT_EQ(GetEnvironment("ORVANE_COM1").Str(), c.setting);
    EXPECT_EQ(Config().BaudRate(), 38400);
    EXPECT_EQ(Config().PortNumber(), 1);
  }
  // Keeps the last case's preset from reaching the part below and other tests in this process.
  unsetenv("ORVANE_COM1");

  // A serial port the file only names, with no setting for it, is refused.
  ResetKit();
  // A port number without a handle gives nothing to open. The message names the variable for that
  // port, ORVANE_COM2, so this part needs it to be unset in the environment the test runs in.
  BoardDropFile com2;
  com2.line.kind = K::kSerial;
  com2.line.com_port = 2;
  std::string fault;
  EXPECT_FALSE(UseDropFileLine("DOOR.SYS", com2, false, &fault));
  EXPECT_EQ(fault.rfind("DOOR.SYS: the caller is on COM2, a serial port: set ORVANE_COM2", 0), 0u)
      << fault;
  ResetKit();
}

}  // namespace
}  // namespace orv
