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

// Checks both halves of the split: what TakeDoorOptions returns for the door, and what it stores
// in DoorOptions for the kit. In the cases with an error, the values taken before it are still
// expected in the fields.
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
  // A value may follow as the next argument or after "=". The kit takes only the options it knows,
  // so "-1" and "--fast" pass through in their order. "--" ends the kit's options and is dropped
  // itself, which lets a door have its own "--local".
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
    // The program's name goes in front on both sides: the first argument is never an option and
    // must come back unchanged.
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
    // An empty text means that no error is expected, so the good cases are also checked for a
    // false alarm.
    EXPECT_EQ(o.error, c.error);
  }
}

// UseDropFileLine hands the line on through the environment variable of the port, ORVANE_COM1
// here, and sets the rate and the port number in the kit's configuration.
TEST(DoorOptions, TheDropFilesLineBecomesThePortsSetting) {
  struct Case {
    BoardLine::Kind kind;
    int handle;
    bool utf8;
    const char* preset;   // ORVANE_COM1 before, nullptr: unset
    const char* setting;  // after
  };
  using K = BoardLine::Kind;
  // A socket gets ",telnet" and a serial handle does not; ",utf8" comes last when asked for. A
  // setting that is already there stays as it is, without even the ",utf8".
  const Case cases[] = {
      {K::kSocket, 2, false, nullptr, "fd:2,telnet"},
      {K::kSocket, 2, true, nullptr, "fd:2,telnet,utf8"},
      {K::kSerial, 2, true, nullptr, "fd:2,utf8"},
      {K::kSocket, 2, true, "tty:/dev/ttyS0", "tty:/dev/ttyS0"},  // the sysop's wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // The call changes the configuration and the environment, which outlive a round of the loop,
    // so both are put back before each case.
    ResetKit();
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
  // The variable belongs to the whole process and would pass for a sysop's setting in a later
  // test.
  unsetenv("ORVANE_COM1");

  // A serial port the file only names, with no setting for it, is refused.
  ResetKit();
  // The file gives only a port number and no handle to use, so there is nothing to build a setting
  // from. The message has to name the variable of that port, ORVANE_COM2, not that of COM1.
  BoardDropFile com2;
  com2.line.kind = K::kSerial;
  com2.line.com_port = 2;
  std::string fault;
  EXPECT_FALSE(UseDropFileLine("DOOR.SYS", com2, false, &fault));
  EXPECT_EQ(fault.rfind("DOOR.SYS: the caller is on COM2, a serial port: set ORVANE_COM2", 0), 0u)
      << fault;
  ResetKit();
}


// --line and --log come out with their values; a --line that does not parse
// is the start's error, never a guess.
TEST(DoorOptions, TheLineAndTheLogOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string line, log, error;
  };
  // A --line value is kept in the options even when it does not parse, and the error repeats it.
  // An option at the end without its value leaves the field empty.
  const Case cases[] = {
      {{"--line", "tcp:127.0.0.1:2323", "-D", "DOOR32.SYS"}, "tcp:127.0.0.1:2323", "", ""},
      {{"--line=stdio,utf8", "--log", "/var/log/door.log"}, "stdio,utf8", "/var/log/door.log", ""},
      {{"--line", "fd:x"}, "fd:x", "", "--line fd:x: fd: needs a descriptor number"},
      {{"--log"}, "", "", "--log needs the file a failed start is written to"},
      {{"-L", "--line", "stdio"}, "stdio", "", "--local has no line: leave out --line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> args = {"door"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    DoorOptions o;
    // The arguments left for the door are not looked at here; the first test of the options covers
    // them.
    TakeDoorOptions(args, &o);
    EXPECT_EQ(o.line, c.line);
    EXPECT_EQ(o.log, c.log);
    EXPECT_EQ(o.error, c.error);
  }
}

// The line a named setting, the standard streams or the file's UTF-8 make;
// what is wrong with the file's handle only matters when nothing names the
// line.
TEST(DoorOptions, TheNamedLineTheStandardStreamsAndTheFilesCharacterSet) {
  struct Case {
    const char* what;
    BoardLine::Kind kind;
    int handle;
    // What the parser found wrong with the handle. It is carried along as text instead of failing
    // the read, because a named line makes the handle unimportant.
    const char* handle_fault;
    bool file_utf8;
    const char* preset;   // ORVANE_COM1 before, nullptr: unset
    const char* named;    // --line
    const char* setting;  // after; nullptr: refused
    const char* fault;    // the refusal's start
  };
  using K = BoardLine::Kind;
  // The order of rank is --line, then the sysop's variable, then the handle in the file: "tcp:h:1"
  // wins over "fd:9", and "fd:9" wins over a bad handle. A file in UTF-8 adds ",utf8" to a --line,
  // but not a second time. A local file with a --line becomes a session on that line.
  const Case cases[] = {
      {"stdio", K::kStdio, -1, "", false, nullptr, "", "stdio", ""},
      {"stdio, UTF-8 file", K::kStdio, -1, "", true, nullptr, "", "stdio,utf8", ""},
      {"socket, UTF-8 file", K::kSocket, 2, "", true, nullptr, "", "fd:2,telnet,utf8", ""},
      {"--line over the sysop's", K::kSocket, -1, "", false, "fd:9", "tcp:h:1", "tcp:h:1", ""},
      {"--line, UTF-8 file", K::kSocket, -1, "", true, nullptr, "stdio", "stdio,utf8", ""},
      {"--line already UTF-8", K::kSocket, -1, "", true, nullptr, "stdio,utf8", "stdio,utf8", ""},
      {"--line on a local file", K::kLocal, -1, "", false, nullptr, "stdio", "stdio", ""},
      {"bad handle, named", K::kSocket, -1, "line 2: junk", false, "fd:9", "", "fd:9", ""},
      {"bad handle", K::kSocket, -1, "line 2: junk", false, nullptr, "", nullptr,
       "DOOR32.SYS: line 2: junk"},
      {"no socket", K::kSocket, -1, "", false, nullptr, "", nullptr,
       "DOOR32.SYS: line 2: handle -1: the board handed no socket; name the caller's line with "
       "--line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetKit();
    if (c.preset) {
      setenv("ORVANE_COM1", c.preset, 1);
    } else {
      unsetenv("ORVANE_COM1");
    }
    BoardDropFile file;
    file.line.kind = c.kind;
    file.line.handle = c.handle;
    file.line.handle_fault = c.handle_fault;
    // The character set comes from the file here, while the call below passes false for the
    // option. Either one is enough to add ",utf8".
    file.utf8 = c.file_utf8;
    std::string fault;
    // Neither a handle from the table nor -1, so a call that leaves it unwritten is noticed.
    int used = 99;
    const bool ok = UseDropFileLine("DOOR32.SYS", file, false, &fault, c.named, &used);
    if (c.setting == nullptr) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
      // After a refusal there is no setting and no handle to compare.
      continue;
    }
    ASSERT_TRUE(ok) << fault;
    EXPECT_EQ(GetEnvironment("ORVANE_COM1").Str(), c.setting);
    // The handle is reported only when the line was really made from the file's socket, as in
    // "socket, UTF-8 file" with 2. With a --line, a preset variable, no handle or another kind of
    // line it is -1.
    EXPECT_EQ(used,
              c.kind == K::kSocket && c.handle >= 0 && !*c.named && !c.preset ? c.handle : -1);
    // The file in these cases sets no rate, and a rate of 0 stands for a local session, so the
    // call has to supply one.
    EXPECT_NE(Config().BaudRate(), 0) << "a line, not a local session";
  }
  unsetenv("ORVANE_COM1");
  ResetKit();
}

}  // namespace
}  // namespace orv
