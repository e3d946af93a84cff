// The door test kit on the tree's own doors: each drop file and line a board
// uses, the caller's keys as the kit decodes them, and every end on demand
// with what WaitForExit answers.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "orvane/testing.h"
#include "tests/support/oneliners_wall.h"

namespace orv::testing {
namespace {

// Pairs a drop file format with the name the kit must give it for node 1. The name is checked
// against DropFileName before the run, so a wrong name shows up apart from a door that can't read
// its file.
struct FormatCase {
  DropFormat format;
  const char* file;
};

constexpr FormatCase kFormats[] = {
    {DropFormat::Door32Sys, "DOOR32.SYS"}, {DropFormat::DoorSys, "DOOR.SYS"},
    {DropFormat::DorInfo, "DORINFO1.DEF"}, {DropFormat::ChainTxt, "CHAIN.TXT"},
    {DropFormat::BbsDevDrp, "BBSDEV.DRP"},
};

// Ten runs: five formats, first over a socket and then over standard streams. The name and the 42
// minutes aren't passed to the door by the test, so seeing both in the greeting shows that the
// door read them from the drop file.
TEST(DoorRun, EachDropFileAndLineBringsTheCallerToTheDoor) {
  for (const FormatCase& f : kFormats) {
    for (const LineKind line : {LineKind::Socket, LineKind::StandardStreams}) {
      SCOPED_TRACE(std::string(f.file) + (line == LineKind::Socket ? " socket" : " stdio"));
      EXPECT_EQ(DropFileName(f.format, 1), f.file);
      DoorRun door(
          ORV_HELLO_DOOR_BIN,
          {.caller = {.name = "Ada Byron", .minutes = 42}, .format = f.format, .line = line});
      door.WaitFor("Hello, Ada Byron, welcome to the door!");
      door.WaitFor("You have 42 minutes left.");
      door.WaitFor("Press any key");
      door.Type(" ");
      const Exit exit = door.WaitForExit();
      EXPECT_EQ(exit.code, 0) << exit.err;
      EXPECT_EQ(exit.reason, "");
      // The kit offers telnet on a socket a drop file hands over, nowhere else.
      const bool telnet = line == LineKind::Socket &&
                          (f.format == DropFormat::Door32Sys || f.format == DropFormat::BbsDevDrp);
      // rfind with position 0 asks whether the raw bytes start with telnet's IAC WILL ECHO, and
      // the answer must be equal to `telnet`. An offer on standard streams fails here just as a
      // missing one on a DOOR32.SYS socket does.
      EXPECT_EQ(door.Raw().rfind("\xFF\xFB\x01", 0) == 0, telnet);
      EXPECT_EQ(door.Received().find('\xFF'), std::string::npos) << "telnet reached the screen";
    }
  }
}

TEST(DoorRun, TheCallersNodeAndScreenSizeReachTheDropFile) {
  // Values chosen to differ from one another, so that two fields written in the wrong order can't
  // match the searches below.
  const Caller c{.name = "Kim Tran",
                 .location = "St. Paul",
                 .minutes = 7,
                 .ansi = false,
                 .utf8 = true,
                 .columns = 132,
                 .rows = 43,
                 .node = 12};
  // The name has one character for the node: nodes past 9 go on with letters, 10 as A, 11 as B, 12
  // as C.
  EXPECT_EQ(DropFileName(DropFormat::DorInfo, 12), "DORINFOC.DEF");
  const std::string chain = DropFileText(DropFormat::ChainTxt, c, {});
  // Searching for neighbouring lines in one string fixes their order too: the width comes before
  // the height.
  EXPECT_NE(chain.find("\r\n132\r\n43\r\n"), std::string::npos) << chain;
  const std::string bbsdev = DropFileText(DropFormat::BbsDevDrp, c, {.socket = false});
  EXPECT_NE(bbsdev.find("\r\nstdio\r\n\r\nKim Tran\r\n"), std::string::npos) << bbsdev;
  EXPECT_NE(bbsdev.find("\r\nN\r\nN\r\n"), std::string::npos) << "neither ANSI nor RIP";
  EXPECT_NE(bbsdev.find("\r\nUTF-8\r\n"), std::string::npos);
  const std::string door_sys = DropFileText(DropFormat::DoorSys, c, {});
  // Time left stands twice, in seconds and then in minutes: 7 * 60 = 420, then 7. NG follows from
  // `ansi = false`, and 43 is the screen's rows.
  EXPECT_NE(door_sys.find("\r\n420\r\n7\r\nNG\r\n43\r\n"), std::string::npos) << door_sys;
  // Minutes, then 0 for a caller without ANSI, then the node.
  EXPECT_NE(DropFileText(DropFormat::Door32Sys, c, {}).find("\r\n7\r\n0\r\n12\r\n"),
            std::string::npos);
}

// A caller of another node and size, without ANSI: the screen is that
// size, the door sends no sequence, the node's log is the one read.
TEST(DoorRun, AnAsciiCallerOnAnotherNodeAndScreen) {
  DoorRun door(ORV_HELLO_DOOR_BIN,
               {.caller = {.name = "Kim", .ansi = false, .columns = 132, .rows = 43, .node = 3},
                .format = DropFormat::DoorSys});
  door.WaitFor("Hello, Kim, welcome");
  EXPECT_EQ(door.Screen().Columns(), 132);
  EXPECT_EQ(door.Screen().Rows(), 43);
  door.Hangup();
  const Exit exit = door.WaitForExit();
  // Looked at after the exit, so the search also covers what the door sent while it was closing.
  EXPECT_EQ(door.Received().find('\x1b'), std::string::npos) << "no ANSI for an ASCII caller";
  // Must stop the test when the log is empty, since back() on an empty vector is undefined.
  ASSERT_FALSE(exit.log.empty()) << "LOG3.TXT";
  EXPECT_NE(exit.log.back().find("BBS Closed (Lost carrier)"), std::string::npos);
  EXPECT_TRUE(door.File("LOG3.TXT") || door.File("log3.txt"));
}

TEST(DoorRun, EveryKeyArrivesAsTheKitDecodesIt) {
  DoorRun door(ORV_KEY_DOOR_BIN);
  door.WaitFor("Keys, please.");
  // Relies on the enumerators from Up to F12 having no gaps, and on Char lying outside them,
  // because Press throws for Char.
  for (int k = static_cast<int>(Key::Up); k <= static_cast<int>(Key::F12); ++k) {
    const Key key = static_cast<Key>(k);
    SCOPED_TRACE(KeyName(key));
    door.Press(key);
    // The line end makes the whole name count: a key whose name begins another key's name can't
    // pass for it.
    door.WaitFor(std::string("Key: ") + KeyName(key) + "\r\n");
  }
  door.Type("a");
  door.WaitFor("Key: Char a");
  // Char alone doesn't say which character was typed, so Press refuses it; characters go through
  // Type.
  EXPECT_THROW(door.Press(Key::Char), Failure);
  door.Type("q");
  EXPECT_EQ(door.WaitForExit().code, 0);
}

TEST(DoorRun, AUtf8CallerGetsUtf8AndSeesTheBoardsBoxDrawn) {
  // The test writes names, board files and awaited texts in the board's one-byte code page. The
  // line carries UTF-8: 0xC9 in HELLO.ORV must arrive as E2 95 94, while the screen still finds it
  // as 0xC9.
  DoorRun door(ORV_HELLO_DOOR_BIN, {.caller = {.name = "Zo\x94", .utf8 = true},
                                    .files = {{"HELLO.ORV", "\xC9\xCD\xBB\r\n"}}});
  door.WaitFor("Hello, Zo\x94,");
  door.WaitFor("\xC9\xCD\xBB");
  EXPECT_NE(door.Received().find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), std::string::npos);
  const std::optional<Place> box = door.Screen().Find("\xC9\xCD\xBB");
  ASSERT_TRUE(box.has_value()) << door.Screen().Picture();
  EXPECT_EQ(door.Screen().CellAt(box->column, box->row).ch, 0xC9);
  door.Hangup();
  door.WaitForExit();
}

TEST(DoorRun, TheScreenHoldsTheColoursAndTheCursor) {
  DoorRun door(ORV_HELLO_DOOR_BIN, {.caller = {.name = "Ada"}});
  door.WaitFor("Press any key to continue");
  // A copy taken once the prompt has come, so all the lookups below see the same picture.
  const Screen screen = door.Screen();
  const std::optional<Place> hello = screen.Find("Hello, Ada,");
  ASSERT_TRUE(hello.has_value()) << screen.Picture();
  EXPECT_EQ(screen.CellAt(hello->column, hello->row).Foreground(), 14);      // yellow
  // "Hello, " is seven characters long, so column + 7 is the first letter of the name.
  EXPECT_EQ(screen.CellAt(hello->column + 7, hello->row).Foreground(), 15);  // the name
  EXPECT_EQ(screen.CellAt(hello->column, hello->row).Background(), 0);
  const std::optional<Place> prompt = screen.Find("Press any key to continue");
  ASSERT_TRUE(prompt.has_value());
  EXPECT_EQ(screen.Cursor().row, prompt->row);
  EXPECT_GT(screen.Cursor().column, prompt->column);
  // Places count columns from 1 and the row's string counts from 0, hence the - 1.
  EXPECT_EQ(screen.Row(prompt->row).find("Press"), static_cast<size_t>(prompt->column - 1));
  door.Type(" ");
  door.WaitForExit();
}

// One way to end a run and what WaitForExit must answer. `end` is a plain function pointer, so its
// lambdas can't capture. A null `reason` leaves the text unchecked; an empty `end_reason` means
// the door finished by itself.
struct EndCase {
  const char* what;
  void (*end)(DoorRun&);
  int code;
  const char* reason;
  std::optional<EndReason> end_reason;
};

TEST(DoorRun, EveryEndOnDemand) {
  const EndCase cases[] = {
      {"the caller hangs up", [](DoorRun& d) { d.Hangup(); }, 0, "Lost carrier",
       EndReason::CarrierLost},
      {"time runs out", [](DoorRun& d) { d.AdvanceClock(10); }, 0, "Usertime expired",
       EndReason::TimeUp},
      {"Alt-H", [](DoorRun& d) { d.SysopAlt('h'); }, 0, "Sysop hangup.", EndReason::SysopHangup},
      {"Alt-X", [](DoorRun& d) { d.SysopAlt('x'); }, 100, "Sysop exit.", EndReason::SysopExit},
      {"SIGTERM", [](DoorRun& d) { d.Signal(SIGTERM); }, 143, nullptr, EndReason::Signal},
      {"a key", [](DoorRun& d) { d.Type(" "); }, 0, "", std::nullopt},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The 10 minutes match AdvanceClock(10) in the time case, which uses them up exactly. The
    // console is there for the Alt keys.
    DoorRun door(ORV_HELLO_DOOR_BIN, {.caller = {.minutes = 10}, .sysop_console = true});
    door.WaitFor("Press any key");
    c.end(door);
    const Exit exit = door.WaitForExit();
    EXPECT_EQ(exit.code, c.code) << exit.err;
    // SIGTERM has to give 143, which is 128 + 15, as an ordinary exit code: the door handles the
    // signal and isn't killed by it.
    EXPECT_EQ(exit.signal, 0);
    if (c.reason != nullptr) {
      EXPECT_EQ(exit.reason, c.reason);
    }
    EXPECT_EQ(exit.end, c.end_reason) << exit.reason;
    // Holds for the hangup, the time limit and Alt-H. Codes 100 and 143 are left out, which also
    // keeps the null `reason` of SIGTERM from being added to a string.
    if (c.code == 0 && c.end_reason) {
      EXPECT_FALSE(exit.log.empty());
      EXPECT_NE(exit.log.back().find(std::string("BBS Closed (") + c.reason + ")"),
                std::string::npos)
          << exit.log.back();
    }
  }
}

TEST(DoorRun, TheClockStepsToTheLowTimeWarningAndTheSysopsKeysGiveTime) {
  DoorRun door(ORV_KEY_DOOR_BIN, {.caller = {.minutes = 5}, .sysop_console = true});
  door.WaitFor("Keys, please.");
  // 5 - 3 leaves 2 minutes, low enough for the warning and the figure asked for next.
  door.AdvanceClock(3);
  door.WaitFor("Warning: only a few minutes of your time are left!");
  door.Type("?");
  door.WaitFor("Minutes left: 2");
  // Five minutes more; the sysop's '?' comes after it, as the caller's
  // might not.
  door.SysopKey(Key::PgUp);
  door.SysopType("?");
  door.WaitFor("Minutes left: 7");
  // 2 + 5 gave 7, so seven more minutes bring the time to zero. Had PgUp not counted, the door
  // would have ended before it could answer 7.
  door.AdvanceClock(7);
  const Exit exit = door.WaitForExit();
  EXPECT_EQ(exit.end, EndReason::TimeUp) << exit.reason;
}

TEST(DoorRun, ASysopChatReachesTheCaller) {
  DoorRun door(ORV_HELLO_DOOR_BIN, {.sysop_console = true});
  door.WaitFor("Press any key");
  // F1 has to come before the text, so that what the sysop types goes to the chat; the wait then
  // looks for it on the caller's side.
  door.SysopKey(Key::F1);
  door.SysopType("hello caller");
  door.WaitFor("hello caller");
  door.SysopType("\x1b");
  door.Hangup();
  EXPECT_EQ(door.WaitForExit().end, EndReason::CarrierLost);
}

TEST(DoorRun, TheDoorsDirectoryAfterTheRun) {
  DoorRun door(ORV_ONELINERS_BIN,
               {.caller = {.name = "Ada"}, .files = {{"ONELINER.TXT", "Old: one\n"}}});
  door.WaitFor("Your line, Ada:");
  door.Paste("a pasted line\r");
  // The pasted "\r" enters the line and the door ends without another key. Waiting for that comes
  // first, so the store and files are read after the last write.
  door.WaitForExit();
  // The wall went into the door's store; the earlier version's file stays.
  EXPECT_EQ(orv::test::OnelinersWall(door.Directory()), "Old: one\nAda: a pasted line\n");
  EXPECT_EQ(door.File("ONELINER.TXT"), "Old: one\n");
  // A missing file gives nullopt, which differs from the empty string of an empty file.
  EXPECT_EQ(door.File("NOSUCH.TXT"), std::nullopt);
  EXPECT_EQ(door.Files().at("ONELINER.TXT"), "Old: one\n");
  EXPECT_EQ(door.Files().count("ORVSTORE.DB"), 1u);
  EXPECT_EQ(door.Files().count("DOOR32.SYS"), 0u) << "the drop file is no file of the door's";
}

// A directory the test names is the door's, and stays the test's after.
TEST(DoorRun, ADirectoryOfTheTestsOwnIsKept) {
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
  char dir[] = "/tmp/orv-testkit-own-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  {
    // The inner block destroys the DoorRun before the wall is read, which shows that its
    // destructor leaves a named directory alone. Removing it is then up to the test.
    DoorRun door(ORV_ONELINERS_BIN, {.caller = {.name = "Ada"}, .directory = dir});
    EXPECT_EQ(door.Directory(), dir);
    door.WaitFor("Your line, Ada:");
    door.Type("kept\r");
    door.WaitForExit();
  }
  EXPECT_EQ(orv::test::OnelinersWall(dir), "Ada: kept\n");
  std::filesystem::remove_all(dir);
}

TEST(DoorRun, APasteAtTheLinesSpeedArrivesWhole) {
  DoorRun door(ORV_ONELINERS_BIN, {.caller = {.name = "Ada"}});
  door.WaitFor("Your line, Ada:");
  // The second argument slows the paste down. The final "\r" must arrive as well, since it is what
  // enters the line and lets the door end.
  door.Paste("slow but sure\r", 2000);
  door.WaitForExit();
  EXPECT_EQ(orv::test::OnelinersWall(door.Directory()), "Ada: slow but sure\n");
}

}  // namespace
}  // namespace orv::testing
