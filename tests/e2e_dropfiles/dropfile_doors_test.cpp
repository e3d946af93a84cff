// Doors started the way other boards start them: the caller from their drop
// file, the line from it, with no ORVANE board at all or with the board's own
// settings beside the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "orvane/doorkit/core/shutdown.h"
#include "tests/e2e_dropfiles/dropfile_fixture.h"

namespace orv::test {
namespace {

// Each format gets its own door directory and socket, so no lock, dump or leftover byte can carry
// over from one pass to the next. The expected greeting, telnet use and minutes come from the
// Format entry, which means a new format is covered once its entry is complete.
TEST(DropFileDoors, HelloDoorGreetsEachFormatsCallerOnTheLine) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.file);
    DoorDir door;
    SocketPair pair;
    WriteFile(door.dir + "/" + f.file, Edited(f.file, f.remote, pair.door));
    // The key is sent before the door exists and waits in the socket's buffer until the prompt
    // reads it. Run comes back only with the door's exit code, so there is no later point in this
    // thread at which to answer.
    pair.Send("x");
    const RunResult r =
        door.Run(ORV_HELLO_DOOR_BIN, {"--dropfile", f.file}, LineEnv(f, pair), {pair.door});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string got = pair.Receive();
    EXPECT_NE(got.find(std::string("Hello, \x1b[1;37;40m") + f.name), std::string::npos) << got;
    EXPECT_NE(got.find("Press any key to continue"), std::string::npos) << "the kit's own text";
    // rfind with position 0 is a starts-with test, and FF FB 01 is telnet's IAC WILL ECHO.
    // Comparing the result with f.telnet checks both directions: the bytes must open the session
    // where telnet is expected and must not open it elsewhere.
    EXPECT_EQ(got.rfind("\xFF\xFB\x01", 0) == 0, f.telnet) << "telnet only on a DOOR32.SYS socket";
    const ScreenDump screen = door.Screen();
    ASSERT_TRUE(screen.valid);
    EXPECT_NE(screen.Row(1).find(std::string("User:") + f.name), std::string::npos)
        << screen.Text();
    EXPECT_EQ(ShownMinutes(screen), f.minutes) << screen.Row(1);
  }
}

// Comm type 1: the descriptor is a serial line the door inherits, spoken to
// as it is, without telnet.
TEST(DropFileDoors, ADoor32SerialHandleIsTheLineWithoutTelnet) {
  DoorDir door;
  SocketPair pair;
  WriteFile(door.dir + "/DOOR32.SYS", Edited("DOOR32.SYS", {{1, "1"}, {2, "{fd}"}}, pair.door));
  pair.Send("x");
  const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS"}, {}, {pair.door});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string got = pair.Receive();
  EXPECT_NE(got.find("Hello, \x1b[1;37;40mkimt"), std::string::npos) << got;
  // Stricter than the starts-with test used for the other formats: a single FF byte anywhere in
  // the output would be a telnet command or an escaped byte, so none may appear at all.
  EXPECT_EQ(got.find('\xFF'), std::string::npos) << "no telnet: " << got;
}

// The board's own text in CP437 (a box of the HELLO display file) reaches a
// UTF-8 terminal as its UTF-8 glyphs.
TEST(DropFileDoors, Utf8ShowsTheDisplayFilesBoxAsUtf8) {
  DoorDir door;
  SocketPair pair;
  // Formats()[0] must stay the DOOR32.SYS entry, because its edits are applied here to the
  // DOOR32.SYS sample by line number. Reordering that table would put another format's edits into
  // this file.
  WriteFile(door.dir + "/DOOR32.SYS", Edited("DOOR32.SYS", Formats()[0].remote, pair.door));
  // C9 CD BB are the CP437 double-line corner, bar and corner. As UTF-8 they become E2 95 94, E2
  // 95 90 and E2 95 97, the nine bytes looked for below.
  WriteFile(door.dir + "/HELLO.ORV", "@X0A\xC9\xCD\xBB@X07\r\n");
  pair.Send("x");
  const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS", "--utf8"}, {}, {pair.door});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string got = pair.Receive();
  EXPECT_NE(got.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), std::string::npos) << got;
  // The pair C9 CD cannot occur in valid UTF-8, where C9 must be followed by a byte from 80 to BF,
  // so finding it would mean that the box went out untranslated.
  EXPECT_EQ(got.find("\xC9\xCD"), std::string::npos) << "no CP437 byte on a UTF-8 line";
}

// Looks for the password in each place the run can leave text: the caller's line, standard error,
// the screen dump and the files in the door's directory.
TEST(DropFileDoors, TheDoorSysPasswordGoesNowhere) {
  DoorDir door;
  SocketPair pair;
  const std::string sample = ReadFile(kSamples + "DOOR.SYS");
  // Guards the test itself: if the sample ever lost this password, each of the searches below
  // would succeed without proving anything.
  ASSERT_NE(sample.find("HUNTER2"), std::string::npos) << "line 14 of the sample";
  WriteFile(door.dir + "/DOOR.SYS", sample);
  pair.Send("x");
  const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR.SYS"},
                               {{"ORVANE_COM1", "fd:" + std::to_string(pair.door)}}, {pair.door});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(pair.Receive().find("HUNTER2"), std::string::npos);
  EXPECT_EQ(r.err.find("HUNTER2"), std::string::npos);
  // The dump lies outside door.dir, so the directory walk below does not reach it and it needs a
  // check of its own.
  EXPECT_EQ(ReadFile(door.dump).find("HUNTER2"), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(door.dir)) {
    // The drop file is the one place where the password belongs, since the test wrote it there.
    // Other files in the directory, such as a lock or a log left by the run, are searched.
    if (e.path().filename() == "DOOR.SYS") continue;
    EXPECT_EQ(ReadFile(e.path()).find("HUNTER2"), std::string::npos) << e.path();
  }
}

// The sample board's files (call log, node statistics, the listing's
// configuration) made into `dir`.
void MakeSampleBoard(const std::string& dir) {
  RunOptions o;
  o.args = {"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt", dir};
  const RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
  // A fatal assertion in a helper returns from the helper only. The calling test carries on, so a
  // failed build is reported here first and then again by whatever misses the board's files.
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

TEST(DropFileDoors, LastCallersListsToEachFormatsCallerWithoutABoard) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.file);
    DoorDir door;
    // The listing's files in the door's directory; the board's CONFIG.1 and
    // ORVDOOR.1 there are not read without ORVANE.
    MakeSampleBoard(door.dir);
    SocketPair pair;
    WriteFile(door.dir + "/" + f.file, Edited(f.file, f.remote, pair.door));
    pair.Send("x");
    const RunResult r =
        door.Run(ORV_LASTCALL_BIN, {"--dropfile", f.file}, LineEnv(f, pair), {pair.door});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string got = pair.Receive();
    EXPECT_NE(got.find("Zed Fortescue"), std::string::npos) << got;
    const ScreenDump screen = door.Screen();
    EXPECT_NE(screen.Row(1).find(std::string("User:") + f.name), std::string::npos)
        << screen.Text();
    EXPECT_EQ(screen.Text().find("Marla Keynes"), std::string::npos) << "the board's caller";
    EXPECT_EQ(ShownMinutes(screen), f.minutes);
  }
}

// Entry 71 of STRS1.1 made the board's own, so its use can be seen.
void SetBoardPrompt(const std::string& strs, const std::string& text) {
  // Opening for both in and out keeps the existing records and fails if the file is missing. Out
  // alone would empty the file and lose the other entries.
  std::fstream file(strs, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file.is_open()) << strs;
  // A record is 256 bytes: a length byte, the text, then zeros. "Hit a key, caller" stores 17 in
  // byte 0 and fills bytes 1 to 17. The text may have at most 255 characters; a longer one would
  // overflow the length byte and make the record grow into the next entry.
  std::string record(256, '\0');
  record[0] = static_cast<char>(text.size());
  record.replace(1, text.size(), text);
  // Entries count from 1, so entry 71 starts after 70 records, at byte 70 * 256 = 17920.
  file.seekp(70 * 256);
  file.write(record.data(), static_cast<std::streamsize>(record.size()));
}

// The drop file lies in a node directory apart from the board, and ORVANE points at the board. The
// strings and the listing must then come from the board, while the name, minutes and line come
// from the file.
TEST(DropFileDoors, OnABoardOnlyTheCallerComesFromTheFile) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.file);
    TempDir root;
    const std::string board = root / "board";
    const std::string node = root / "node1";
    std::filesystem::create_directory(node);
    MakeSampleBoard(board);
    // Must follow MakeSampleBoard, which creates STRS1.1. The changed prompt is what later tells
    // the board's own strings from the kit's built-in text.
    SetBoardPrompt(board + "/STRS1.1", "Hit a key, caller");
    SocketPair pair;
    WriteFile(node + "/" + f.file, Edited(f.file, f.remote, pair.door));
    pair.Send("x");
    RunOptions o;
    o.args = {"--dropfile", node + "/" + f.file, "1"};
    o.env = {{"ORVANE", board},
             {"ORVANE_CONSOLE", "none"},
             {"ORVANE_SCREEN_DUMP", root / "screen.dump"},
             {"ORVANE_CLOCK", "2026-12-22T12:00:00"}};
    // Merged last, so a format that needs its line named in the environment adds it to the
    // settings above.
    for (auto& [k, v] : LineEnv(f, pair)) o.env[k] = v;
    o.cwd = board;
    o.keep_fds = {pair.door};
    const RunResult r = RunProgram(ORV_LASTCALL_BIN, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string got = pair.Receive();
    EXPECT_EQ(got.rfind("\xFF\xFB\x01", 0) == 0, f.telnet)
        << "telnet only on the DOOR32.SYS socket";
    EXPECT_NE(got.find("Zed Fortescue"), std::string::npos) << got;
    EXPECT_NE(got.find("Hit a key, caller"), std::string::npos) << "the board's string base";
    const ScreenDump screen = ParseScreenDump(ReadFile(root / "screen.dump"));
    EXPECT_NE(screen.Row(1).find(std::string("User:") + f.name), std::string::npos)
        << screen.Text();
    EXPECT_EQ(ShownMinutes(screen), f.minutes);
    EXPECT_EQ(screen.Text().find("Marla Keynes"), std::string::npos) << "ORVDOOR.1's caller";
  }
}

// Uses each format's local edits instead of the remote ones and a pseudo-terminal as the sysop's
// console. A usable socket is offered as well, so silence on it shows that the door chose not to
// use it rather than had nothing to use.
TEST(DropFileDoors, EachFormatsLocalSessionIsTheSysopsAtTheConsole) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.file);
    DoorDir door;
    PtyTerminal terminal;
    ASSERT_TRUE(terminal.Ok());
    // A line set for the port stays unused: the file says local.
    SocketPair pair;
    WriteFile(door.dir + "/" + f.file, Edited(f.file, f.local, pair.door));
    RunOptions o;
    o.args = {"--dropfile", f.file};
    o.env = {{"ORVANE_SCREEN_DUMP", door.dump}, {"ORVANE_COM1", "fd:" + std::to_string(pair.door)}};
    o.cwd = door.dir;
    o.keep_fds = {pair.door};
    // The callback plays the sysop while the door runs. Its wait is an EXPECT and not an ASSERT,
    // so the key is typed even when the prompt was not seen, and the door still gets its answer.
    const RunResult r = RunAtTerminal(terminal, ORV_HELLO_DOOR_BIN, o, [&] {
      EXPECT_TRUE(terminal.WaitFor("Press any key", 10000)) << terminal.Drawn();
      terminal.Type("x");
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(pair.Receive(), "") << "nothing goes to a line in a local session";
    const ScreenDump screen = door.Screen();
    EXPECT_NE(screen.Text().find(std::string("Hello, ") + f.name), std::string::npos)
        << screen.Text();
    EXPECT_EQ(ShownMinutes(screen), f.minutes);
  }
}

// Starts the door in an empty directory with no drop file and no board, so the name, the minutes
// and the console all have to come from the arguments or from defaults.
TEST(DropFileDoors, LocalModeNeedsNoFilesAndLeavesNone) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string name;
  };
  const Case cases[] = {
      {"--local and --name", {"--local", "--name", "Sam Sysop"}, "Sam Sysop"},
      {"-L, the login name", {"-L"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorDir door;
    PtyTerminal terminal;
    ASSERT_TRUE(terminal.Ok());
    RunOptions o;
    o.args = c.args;
    o.env = {{"ORVANE_SCREEN_DUMP", door.dump}};
    o.cwd = door.dir;
    const RunResult r = RunAtTerminal(terminal, ORV_HELLO_DOOR_BIN, o, [&] {
      EXPECT_TRUE(terminal.WaitFor("Press any key", 10000)) << terminal.Drawn();
      // The sysop's key answers the prompt: the door ends at once.
      terminal.Type("y");
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const ScreenDump screen = door.Screen();
    const std::string shown = screen.Text();
    // An empty name in the case means the login name, which differs between machines. The test can
    // then only require a greeting whose name is not blank.
    if (!c.name.empty()) {
      EXPECT_NE(shown.find("Hello, " + c.name + ", welcome"), std::string::npos) << shown;
    } else {
      EXPECT_NE(shown.find("Hello, "), std::string::npos) << shown;
      EXPECT_EQ(shown.find("Hello, , welcome"), std::string::npos) << "a name from the login";
    }
    // Neither case gives a time, so 60 is the local session's default.
    EXPECT_EQ(ShownMinutes(screen), 60);
    // Covers the node lock and the log too: neither may be left behind. The screen dump does not
    // count, as it is written outside this directory.
    EXPECT_TRUE(std::filesystem::is_empty(door.dir)) << "a try-out writes nothing";
  }
}

TEST(DropFileDoors, MalformedDropFilesStopBeforeTheCallerSeesAnything) {
  // The sample with its handle the open socket: only the line named is wrong.
  const std::string door32 = WithLine(ReadFile(kSamples + "DOOR32.SYS"), 2, "{fd}");
  struct Case {
    const char* what;
    const char* file;
    std::string text;  // "{fd}" in line 2 is the open socket
    std::vector<std::string> args;
    const char* error;  // what follows "FILE: " on standard error
  };
  const Case cases[] = {
      {"short", "DOOR32.SYS", "2\r\n{fd}\r\n38400\r\n", {}, "line 4: missing"},
      {"text for minutes", "DOOR32.SYS", WithLine(door32, 9, "lots"), {}, "line 9: the minutes"},
      {"huge minutes", "DOOR32.SYS", WithLine(door32, 9, "4000000000"), {}, "line 9: the minutes"},
      {"a handle that is not open",
       "DOOR32.SYS",
       WithLine(door32, 2, "999"),
       {},
       "line 2: handle 999"},
      {"comm type out of range",
       "DOOR32.SYS",
       WithLine(door32, 1, "7"),
       {},
       "line 1: the comm type"},
      {"10,000 characters",
       "DOOR32.SYS",
       WithLine(door32, 6, std::string(10000, 'A')),
       {},
       "line 6: a line of 10000"},
      {"binary junk",
       "DOOR.SYS",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\xff\xfe",
                   12),
       {},
       "line 2: missing: a DOOR.SYS has at least 21"},
      {"node other than the argument", "DOOR32.SYS", door32, {"2"}, "line 11: node 1"},
      {"emulation out of range",
       "DOOR32.SYS",
       WithLine(door32, 10, "9"),
       {},
       "line 10: the emulation"},
      {"a name that is no format",
       "DOORINFO.DEF",
       "",
       {},
       "not a drop file the kit reads: name it"},
      {"a COM port without its line",
       "DOOR.SYS",
       ReadFile(kSamples + "DOOR.SYS"),
       {},
       "the caller is on COM1, a serial port: set ORVANE_COM1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorDir door;
    SocketPair pair;
    std::string text = c.text;
    // Cases without the placeholder, such as the DOOR.SYS ones or the handle 999, are written just
    // as they stand.
    if (const size_t at = text.find("{fd}"); at != std::string::npos) {
      text.replace(at, 4, std::to_string(pair.door));
    }
    WriteFile(door.dir + "/" + c.file, text);
    std::vector<std::string> args = {"--dropfile", c.file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, args, {}, {pair.door});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind(std::string(c.file) + ": " + c.error, 0), 0u) << r.err;
    // The first line break must be the last character, so the message is exactly one line. For an
    // empty message both sides would be npos, and it is the prefix check above that rejects that.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(pair.Receive(), "");
  }
  // A FIFO never blocks the door: it is no plain file.
  DoorDir door;
  // CHAIN.TXT is a name the kit accepts, so the refusal must come from the kind of file. Nobody
  // opens the writing end, and an ordinary blocking open for reading would wait forever.
  ASSERT_EQ(mkfifo((door.dir + "/CHAIN.TXT").c_str(), 0600), 0);
  const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "CHAIN.TXT"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "CHAIN.TXT: not a plain file\n");
}

// The node locks a run leaves in the door's directory: the node it ran as.
std::set<std::string> NodeLocks(const std::string& dir) {
  // A set makes the result independent of directory order and lets a test compare it whole, so
  // that an extra lock fails as surely as a missing one.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name.rfind("ORVLOCK.", 0) == 0) names.insert(name);
  }
  return names;
}

TEST(DropFileDoors, TheNodeIsTheFilesOrTheArgument) {
  struct Case {
    const char* what;
    const char* sample;
    const char* file;  // the name it is written under
    std::vector<Edit> edits;
    std::vector<std::string> args;
    int node;           // 0: refused
    const char* error;  // what follows "FILE: " when refused
  };
  // The sample and the written name differ on purpose: DORINFO1.DEF saved as DORINFO3.DEF must run
  // as node 3, which shows that the number is taken from the name. The lower-case dorinfo3.def
  // shows that case does not matter.
  const Case cases[] = {
      {"DORINFO<n>.DEF: the n", "DORINFO1.DEF", "DORINFO3.DEF", {}, {}, 3, ""},
      {"DORINFO<n>.DEF and the same node", "DORINFO1.DEF", "dorinfo3.def", {}, {"3"}, 3, ""},
      {"DORINFO<n>.DEF and another node",
       "DORINFO1.DEF",
       "DORINFO3.DEF",
       {},
       {"1"},
       0,
       "the file's name: node 3, while the command line names node 1"},
      {"CHAIN.TXT names none: 1", "CHAIN.TXT", "CHAIN.TXT", {}, {}, 1, ""},
      {"CHAIN.TXT and the argument", "CHAIN.TXT", "CHAIN.TXT", {}, {"2"}, 2, ""},
      {"DOOR.SYS line 4", "DOOR.SYS", "DOOR.SYS", {{4, "4"}}, {}, 4, ""},
      {"DOOR.SYS and another node",
       "DOOR.SYS",
       "DOOR.SYS",
       {{4, "4"}},
       {"2"},
       0,
       "line 4: node 4, while the command line names node 2"},
      {"DOOR32.SYS line 11", "DOOR32.SYS", "DOOR32.SYS", {{2, "{fd}"}, {11, "5"}}, {}, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case matters here, since locks stay behind after a run and an
    // earlier node's lock would spoil the comparison.
    DoorDir door;
    SocketPair pair;
    WriteFile(door.dir + "/" + c.file, Edited(c.sample, c.edits, pair.door));
    pair.Send("x");
    std::vector<std::string> args = {"--dropfile", c.file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // ORVANE_COM1 names the same socket in each case. Formats that give only a COM port need it,
    // and for DOOR32.SYS it agrees with the handle in the file.
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, args,
                                 {{"ORVANE_COM1", "fd:" + std::to_string(pair.door)}}, {pair.door});
    if (c.node == 0) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, std::string(c.file) + ": " + c.error + "\n");
      EXPECT_EQ(pair.Receive(), "");
      EXPECT_EQ(NodeLocks(door.dir), std::set<std::string>{}) << "refused before the node is taken";
      continue;
    }
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(pair.Receive().find("Hello, "), std::string::npos);
    const std::string n = std::to_string(c.node);
    // The lock file is still there after the door has ended, so its presence alone does not mean
    // that the node is busy.
    EXPECT_EQ(NodeLocks(door.dir), std::set<std::string>{"ORVLOCK." + n});
  }
}

// With a board beside it, a drop file that cannot be read stops the door:
// it never falls back to the board's own caller.
TEST(DropFileDoors, OnABoardABadDropFileNeverRunsTheBoardsCaller) {
  struct Case {
    const char* what;
    const char* path;  // under the node's directory
    std::string text;  // empty: no file there
    const char* error;
  };
  const Case cases[] = {
      {"short", "DOOR32.SYS", "2\r\n5\r\n", "line 3: missing"},
      {"missing", "DOOR32.SYS", "", "No such file or directory"},
      {"no format", "NOTES.TXT", "x\r\n", "not a drop file the kit reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    const std::string board = root / "board";
    MakeSampleBoard(board);
    const std::string file = root / c.path;
    if (!c.text.empty()) WriteFile(file, c.text);
    SocketPair pair;
    RunOptions o;
    o.args = {"--dropfile", file, "1"};
    // A working line is supplied although the start must fail: a door that fell back to the
    // board's caller would have somewhere to write, and the empty Receive below would catch it.
    o.env = {{"ORVANE", board}, {"ORVANE_COM1", "fd:" + std::to_string(pair.door)}};
    o.cwd = board;
    o.keep_fds = {pair.door};
    const RunResult r = RunProgram(ORV_LASTCALL_BIN, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind(file + ": " + c.error, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(pair.Receive(), "") << "nothing for the caller, nor for the board's";
  }
}

// Both doors run in door.dir, where the node's lock is kept, and both files name node 1. The
// second door's file lies in another directory, which must not matter.
TEST(DropFileDoors, ASecondDoorOnABusyNodeNamesTheHolder) {
  DoorDir door;
  SocketPair first;
  WriteFile(door.dir + "/DOOR32.SYS", Edited("DOOR32.SYS", Formats()[0].remote, first.door));
  RunOptions o;
  o.args = {"--dropfile", "DOOR32.SYS"};
  o.env = {{"ORVANE_CONSOLE", "none"}};
  o.cwd = door.dir;
  o.keep_fds = {first.door};
  std::atomic<bool> done{false};
  RunResult first_run;
  // RunProgram blocks until its door ends, so the first door needs a thread of its own to hold the
  // node while the second one is tried.
  std::thread running([&] {
    first_run = RunProgram(ORV_HELLO_DOOR_BIN, o);
    done = true;
  });
  std::string greeting;
  // The prompt may arrive in pieces, so the output is gathered over up to 100 short reads. Seeing
  // it proves that the first door has taken the node and is waiting for a key.
  for (int i = 0; i < 100 && greeting.find("Press any key") == std::string::npos; ++i) {
    greeting += first.Receive(50);
  }
  ASSERT_NE(greeting.find("Press any key"), std::string::npos) << "the first door waits";

  // The second caller's file names the same node.
  SocketPair second;
  TempDir other;
  WriteFile(other / "DOOR32.SYS", Edited("DOOR32.SYS", Formats()[0].remote, second.door));
  const RunResult r =
      door.Run(ORV_HELLO_DOOR_BIN, {"--dropfile", other / "DOOR32.SYS"}, {}, {second.door});
  EXPECT_EQ(r.exit_code, kNodeBusyExitCode);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.err, m, std::regex("^Node 1 is busy: process ([0-9]+) ")))
      << r.err;
  // This has to be read before the key is sent to the first door: once that process has ended, its
  // /proc entry is gone and the holder can no longer be identified.
  const std::string cmdline = ReadFile("/proc/" + m[1].str() + "/cmdline");
  EXPECT_NE(cmdline.find("hello_door"), std::string::npos) << "the holder is the first door";
  EXPECT_EQ(second.Receive(), "");

  first.Send("x");
  // first_run is written by the thread, so it may be read only after the join.
  running.join();
  EXPECT_EQ(first_run.exit_code, 0) << first_run.err;
  // The node is free again once the first door has ended.
  second.Send("x");
  const RunResult again =
      door.Run(ORV_HELLO_DOOR_BIN, {"--dropfile", other / "DOOR32.SYS"}, {}, {second.door});
  EXPECT_EQ(again.exit_code, 0) << again.err;
}

}  // namespace
}  // namespace orv::test
