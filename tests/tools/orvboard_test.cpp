// The board-file tool run as a sysop runs it: build, dump, addcall.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/system_config.h"
#include "lastcall/caller_records.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

// Leaves cwd and the environment at RunProgram's defaults, so the tests pass full paths here.
// Tests that need relative names or a fixed clock fill in RunOptions themselves.
RunResult Tool(std::vector<std::string> args) {
  RunOptions o;
  o.args = std::move(args);
  return RunProgram(ORV_ORVBOARD_BIN, o);
}

// The names directly inside `dir`, subdirectories included. The order of directory_iterator is
// unspecified, so the sort is what lets callers compare with a fixed list.
std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Builds the sample board, dumps its record files into one text, builds a second board from that
// text and compares the two byte for byte. A field that dump drops or build reads differently
// shows up as a changed file.
TEST(OrvboardTest, SampleBoardRoundTripsThroughDump) {
  TempDir made, again;
  RunResult r =
      Tool({"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt", made.Path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Must stay in byte order, since it is compared with the sorted result of Files(). CHATSTA1
  // stands before CHATSTAR, for example, because '1' sorts below 'R'.
  const std::vector<std::string> expected = {
      "BBS1.DAT",   "BBS2.DAT",     "CHATEND.ORV", "CHATSTA1.ORV", "CHATSTAR.ORV",
      "CONFIG.1",   "LASTCALL.DAT", "LOGOFF.ORV",  "NEWS.ORV",     "NOTIME.ANS",
      "NOTIME.ASC", "ORV-LIST.CFG", "ORVDOOR.1",   "SPLIT.ORV",    "STRS1.1"};
  // Display files and the listing's configuration are text, copied as they are.
  const auto is_text = [](const std::string& name) {
    // Goes by what follows the last dot: NEWS.ORV gives "ORV" and is skipped in the round trip,
    // while CONFIG.1 gives "1" and takes part.
    const std::string ext = name.substr(name.rfind('.') + 1);
    return ext == "CFG" || ext == "ORV" || ext == "ANS" || ext == "ASC";
  };
  ASSERT_EQ(Files(made.Path()), expected);
  // A remainder of 0 means the log holds whole records. The next check wants at least 24 of them,
  // which is 4080 bytes at 170 bytes a call.
  EXPECT_EQ(ReadFile(made / "LASTCALL.DAT").size() % LastCallerRecord::kSize, 0u);
  EXPECT_GE(ReadFile(made / "LASTCALL.DAT").size() / LastCallerRecord::kSize, 24u);

  std::string source;
  for (const std::string& name : expected) {
    if (is_text(name)) continue;
    RunResult d = Tool({"dump", made / name});
    ASSERT_EQ(d.exit_code, 0) << name << d.err;
    // The dumps are joined end to end, so each must bring its own section heading for the build to
    // tell the files apart again.
    source += d.out;
  }
  WriteFile(again / "dump.txt", source);
  // The target directory does not exist yet; the build has to create it.
  r = Tool({"build", again / "dump.txt", again / "board"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const std::string& name : expected) {
    if (is_text(name)) continue;
    EXPECT_EQ(ReadFile(again / ("board/" + name)), ReadFile(made / name)) << name;
  }
}

TEST(OrvboardTest, BoardPlaceholderIsTheAbsoluteDirectory) {
  TempDir d;
  // The three uses differ on purpose. HomePath is the placeholder alone, the language path has
  // text after it, and SysopName spells the dollar sign as \x24, which must be decoded too late to
  // count as a placeholder and so stays literal.
  WriteFile(d / "src.txt",
            "[config CONFIG.1]\nHomePath = ${BOARD}\nLanguagePaths[2] = ${BOARD}\\LANG2\n"
            "SysopName = \\x24{BOARD}\n[text T.TXT]\n| ${BOARD}\n");
  RunOptions o;
  // Both paths are relative to cwd, so the expected values below hold only if the tool turns
  // "board" into a full path before filling it in.
  o.args = {"build", "src.txt", "board"};
  o.cwd = d.Path();
  RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  SystemConfigRecord cfg;
  const std::string bytes = ReadFile(d / "board/CONFIG.1");
  // Asserted before the copy, which writes into the record's fixed buffer and takes its length
  // from the file.
  ASSERT_EQ(bytes.size(), 10000u);
  std::copy(bytes.begin(), bytes.end(), cfg.Data());
  EXPECT_EQ(cfg.HomePath().Str(), d / "board");
  // The backslash of the source is kept as written after the directory; it is not turned into a
  // slash.
  EXPECT_EQ(cfg.LanguagePath(2).Str(), d / "board" + "\\LANG2");
  EXPECT_EQ(cfg.SysopName().Str(), "${BOARD}");
  // The "| " that marks a text line is dropped and the line ends in CR LF, whatever the source's
  // own line ending.
  EXPECT_EQ(ReadFile(d / "board/T.TXT"), d / "board" + "\r\n");
}

// "now" is the build's own moment by the kit's clock; elsewhere it is a text.
TEST(OrvboardTest, TimeLeftBaseNowIsTheBuildTime) {
  TempDir d;
  // The same word in two kinds of record: "now" is a moment in the drop file's TimeLeftBase but
  // plain text in the call log's LoginTime. The second drop file shows that an ordinary time
  // passes through unchanged.
  WriteFile(
      d / "src.txt",
      "[dropfile ORVDOOR.1]\nTimeLeftBase = now\n[dropfile ORVDOOR.2]\nTimeLeftBase = 12:00:00\n"
      "[lastcall LASTCALL.DAT]\nLoginTime = now\n");
  // Both rounds build into the same directory. The size checks below expect exactly one record, so
  // the second build must replace the files of the first and not append to them.
  for (const char* clock : {"2026-12-22T03:04:05", "2026-12-22T15:00:00"}) {
    RunOptions o;
    o.args = {"build", d / "src.txt", d / "board"};
    o.env = {{"ORVANE_CLOCK", clock}};
    RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    DropFileRecord now, fixed;
    const std::string one = ReadFile(d / "board/ORVDOOR.1");
    const std::string two = ReadFile(d / "board/ORVDOOR.2");
    ASSERT_EQ(one.size(), size_t{DropFileRecord::kSize});
    ASSERT_EQ(two.size(), size_t{DropFileRecord::kSize});
    std::copy(one.begin(), one.end(), now.Data());
    std::copy(two.begin(), two.end(), fixed.Data());
    // Skips the 11 characters of "2026-12-22T", which leaves "03:04:05" in the first round and
    // "15:00:00" in the second.
    EXPECT_EQ(now.TimeLeftBase().Str(), std::string(clock).substr(11));
    EXPECT_EQ(fixed.TimeLeftBase().Str(), "12:00:00");
    LastCallerRecord call;
    const std::string log = ReadFile(d / "board/LASTCALL.DAT");
    ASSERT_EQ(log.size(), size_t{LastCallerRecord::kSize});
    std::copy(log.begin(), log.end(), call.Data());
    EXPECT_EQ(call.LoginTime().Str(), "now");
  }
}

// Arbitrary bytes come back exactly: fields the tables know, the rest as raw
// bytes.
TEST(OrvboardTest, GarbageRoundTripsExactly) {
  TempDir d;
  // The seed is fixed and the standard defines this generator's output, so a failure comes back
  // with the same bytes on the next run.
  std::mt19937 rng(42);
  // Each size is a whole number of records, since a part record at the end would not survive a
  // dump. LASTCALL.DAT, for one, has 510 bytes, which is three calls of 170.
  const struct {
    const char* name;
    size_t size;
  } files[] = {{"CONFIG.1", 10000}, {"ORVDOOR.1", 1453}, {"LASTCALL.DAT", 510},
               {"BBS1.DAT", 350},   {"STRS1.1", 2560},   {"NODE.1", 106}};
  for (const auto& f : files) {
    std::string bytes(f.size, '\0');
    // The cast keeps the low eight bits, so zeros, control bytes and values above 127 can all turn
    // up in text fields, where a dump must escape them.
    for (char& c : bytes) c = static_cast<char>(rng());
    WriteFile(d / f.name, bytes);
    // No --kind is given: the tool has to know the kind of file from its name.
    RunResult dump = Tool({"dump", d / f.name});
    ASSERT_EQ(dump.exit_code, 0) << f.name << dump.err;
    WriteFile(d / "src.txt", dump.out);
    RunResult build = Tool({"build", d / "src.txt", d / "again"});
    ASSERT_EQ(build.exit_code, 0) << f.name << build.err;
    EXPECT_EQ(ReadFile(d / (std::string("again/") + f.name)), bytes) << f.name;
  }
}

TEST(OrvboardTest, ShortFilesDumpZeroFilledWithANote) {
  TempDir d;
  // 1000 bytes are fewer than the 1453 of a full drop file. The dump still succeeds, reads the
  // absent rest as zeros and says so.
  WriteFile(d / "ORVDOOR.1", std::string(1000, '\0'));
  RunResult r = Tool({"dump", d / "ORVDOOR.1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("shorter than one record"), std::string::npos) << r.out;
  // The newline straight after the blank is part of the match: a zero-filled text field must print
  // as an empty value.
  EXPECT_NE(r.out.find("UserName = \n"), std::string::npos);
  WriteFile(d / "LASTCALL.DAT", std::string(400, '\0'));
  r = Tool({"dump", d / "LASTCALL.DAT", "--table"});
  // 400 bytes hold two calls of 170, which take 340, and leave 60 over.
  EXPECT_NE(r.out.find("2 call(s), 60 trailing bytes not read"), std::string::npos) << r.out;
}

// The message opens with the number of the offending line, counted from 1 with blank and comment
// lines included: BaudRate on the fourth line, after one of each, is reported as 4.
struct BadInput {
  const char* source;
  const char* message;  // after "src.txt:"
};

TEST(OrvboardTest, BadInputNamesTheLineAndWritesNothing) {
  // Several cases sit one step past a limit: 256 for a byte, 31 characters in a field of 30, and
  // index 6 in a list of 5. The raw bytes at 9999 are two, and the record of 10000 has room for
  // one there.
  const BadInput cases[] = {
      {"[config CONFIG.1]\nNoSuchField = 1\n", "2: unknown field 'NoSuchField'"},
      {"[config CONFIG.1]\n\n; ok\nBaudRate = fast\n", "4: BaudRate: expected a whole number"},
      {"[config CONFIG.1]\nNodeCount = 256\n",
       "2: NodeCount: expected a whole number from 0 to 255"},
      {"[lastcall LASTCALL.DAT]\nUserName = 1234567890123456789012345678901\n",
       "2: UserName: text of 31 characters, the field holds at most 30"},
      {"BoardName = x\n", "1: 'BoardName = x' is outside a section"},
      {"[floppy A.DAT]\n", "1: unknown section kind 'floppy'"},
      {"[config ../CONFIG.1]\n", "1: the file '../CONFIG.1' must lie inside the board"},
      {"[config CONFIG.1]\nLanguagePaths[6] = x\n", "2: LanguagePaths[6] is out of range 1..5"},
      {"[config CONFIG.1]\nLanguagePaths = x\n", "2: LanguagePaths is a list"},
      {"[strings STRS1.1]\nRecords = 150\n151 = x\n", "3: entry 151 lies past Records = 150"},
      {"[config CONFIG.1]\n@9999 = 01 02\n", "2: bytes run past the end of the record"},
      {"[config CONFIG.1]\njust words\n", "2: expected 'Field = value'"},
  };
  for (const BadInput& c : cases) {
    // A new directory each time, so that the absence of "board" at the end speaks for this case
    // alone.
    TempDir d;
    WriteFile(d / "src.txt", c.source);
    RunOptions o;
    // The source is named relative to cwd because the tool repeats the name as given, and the
    // expected text starts with "src.txt:".
    o.args = {"build", "src.txt", "board"};
    o.cwd = d.Path();
    RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
    EXPECT_EQ(r.exit_code, 1) << c.source;
    EXPECT_NE(r.err.find(std::string("src.txt:") + c.message), std::string::npos)
        << c.source << "\ngot: " << r.err;
    // Some of these errors come after a valid heading or field, so the whole source has to be
    // checked before the board directory is made.
    EXPECT_FALSE(PathExists(d / "board")) << c.source;
  }
}

// Raw bytes at an offset with an empty list write nothing: the record is the
// one built without the line.
TEST(OrvboardTest, EmptyRawByteListLeavesTheRecord) {
  std::string built[2];
  // The second source adds two empty lists, one at the start and one at offset 9999, the last byte
  // of the record. Neither may change a byte or be refused as out of range.
  const char* sources[2] = {"[config CONFIG.1]\nNodeCount = 3\n",
                            "[config CONFIG.1]\nNodeCount = 3\n@0 =\n@9999 = \n"};
  for (int i = 0; i < 2; ++i) {
    TempDir d;
    WriteFile(d / "src.txt", sources[i]);
    RunOptions o;
    o.args = {"build", "src.txt", "board"};
    o.cwd = d.Path();
    const RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
    ASSERT_EQ(r.exit_code, 0) << sources[i] << r.err;
    built[i] = ReadFile(d / "board/CONFIG.1");
  }
  EXPECT_EQ(built[1], built[0]);
  // Without this, two empty files would compare equal and the test would pass with nothing built.
  EXPECT_FALSE(built[0].empty());
}

// Two calls go into one log, the first through the board's directory and the second through the
// file's own path. The second must land behind the first and leave it intact.
TEST(OrvboardTest, AddCallAppendsOneRecord) {
  TempDir d;
  // The length is left out so that the tool works it out: 23:50 to 00:10 crosses midnight and must
  // give 20 minutes, or 1200 seconds. In the flags the case of a letter matters, as the checks on
  // the record show.
  RunResult r =
      Tool({"addcall", d.Path(),   "--name", "Ann Lee", "--location", "Ely, MN", "--login",
            "23:50",   "--logout", "00:10",  "--baud",  "9600",       "--node",  "2",
            "--up",    "10000000", "--down", "4096",    "--flags",    "RcUdL",   "--star"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Here the length is given outright, and -1 must be stored as it is, not taken for an error or
  // replaced.
  r = Tool({"addcall", d / "LASTCALL.DAT", "--name", "Bob", "--seconds", "-1", "--unlisted"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string bytes = ReadFile(d / "LASTCALL.DAT");
  ASSERT_EQ(bytes.size(), 2u * LastCallerRecord::kSize);
  LastCallerRecord a, b;
  // 170 is the record size; the assertion above guarantees that each half fits its record exactly.
  std::copy(bytes.begin(), bytes.begin() + 170, a.Data());
  std::copy(bytes.begin() + 170, bytes.end(), b.Data());
  EXPECT_EQ(a.Node(), 2);
  EXPECT_EQ(a.UserName().Str(), "Ann Lee");
  EXPECT_EQ(a.Location().Str(), "Ely, MN");
  EXPECT_EQ(a.LoginTime().Str(), "23:50");
  EXPECT_EQ(a.LogoutTime().Str(), "00:10");
  EXPECT_EQ(a.BaudText().Str(), "9600");
  EXPECT_EQ(a.OnlineSeconds(), 20 * 60) << "across midnight";
  EXPECT_EQ(a.UploadBytes(), 10000000);
  EXPECT_EQ(a.DownloadBytes(), 4096);
  // The lower-case "c" sets WantedChat and leaves ChatSysop clear. The "d" still marks the call as
  // Downloaded although its count stays 0, while "U" sets the mark and counts one upload.
  EXPECT_TRUE(a.ReadMsgs() && a.WantedChat() && a.Uploaded() && a.Downloaded() && a.LostCarrier());
  EXPECT_FALSE(a.ChatSysop() || a.FlagW() || a.FlagH() || a.Unlisted());
  EXPECT_EQ(a.UploadCount(), 1);
  EXPECT_EQ(a.DownloadCount(), 0) << "d: a failed download";
  EXPECT_EQ(a.StarValue(), 1);
  EXPECT_EQ(b.OnlineSeconds(), -1);
  EXPECT_TRUE(b.Unlisted());

  RunResult t = Tool({"dump", d / "LASTCALL.DAT", "--table"});
  // The table must print the flags back in the same letters and the same case in which they were
  // given.
  EXPECT_NE(t.out.find("RcUdL"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("2 call(s)"), std::string::npos);
}

TEST(OrvboardTest, AddCallRejectsBadOptions) {
  TempDir d;
  // Control bytes are tried both as \xNN text, which the tool decodes itself, and as raw bytes in
  // the argument, so a check made before decoding would miss the first sort. The time options in
  // those cases come with --seconds, so that the bad byte is what gets refused and not a missing
  // length.
  const std::vector<std::vector<std::string>> cases = {
      {"addcall", d.Path()},                                  // no name
      {"addcall", d.Path(), "--name", "X", "--node", "300"},  // node past a byte
      {"addcall", d.Path(), "--name", "X", "--node", "0"},    // no node 0
      {"addcall", d.Path(), "--name", "X", "--node", "226"},  // past the last node
      {"addcall", d.Path(), "--name", "X", "--node", "-1"},
      {"addcall", d.Path(), "--name", "\\x1B[2J"},          // control bytes, escaped
      {"addcall", d.Path(), "--name", "\x1B]0;Owned\x07"},  // or as they are
      {"addcall", d.Path(), "--name", "X", "--location", "a\tb"},
      {"addcall", d.Path(), "--name", "X", "--baud", "96\\x7F00"},
      {"addcall", d.Path(), "--name", "X", "--login", "\\x0012:00", "--seconds", "1"},
      {"addcall", d.Path(), "--name", "X", "--logout", "12:00\r", "--seconds", "1"},
      {"addcall", d.Path(), "--name", "X", "--flags", "Q"},      // unknown letter
      {"addcall", d.Path(), "--name", "X", "--login", "25:00"},  // no length from times
      {"addcall", d.Path(), "--name", std::string(31, 'n')},     // name too long
      {"addcall", d.Path(), "--name", "X", "--colour", "red"},   // unknown option
  };
  for (const auto& args : cases) {
    RunResult r = Tool(args);
    // Exit code 2 stands for a command line that is wrong in itself; a target that cannot be
    // written gives 1, as the tests of the call log below show.
    EXPECT_EQ(r.exit_code, 2) << args.back();
    EXPECT_NE(r.err.find("orvboard: addcall: "), std::string::npos) << r.err;
    // A raw escape byte in the message would act on the terminal that displays it.
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << "the bytes are shown escaped";
  }
  // All cases share one directory, so this single check covers every refusal above.
  EXPECT_FALSE(PathExists(d / "LASTCALL.DAT"));
}

// The tool's help, the command's usage and the manual page all tell of
// --repair and what it does.
TEST(OrvboardTest, RepairIsInTheHelpAndTheManual) {
  // Help that was asked for goes to standard output with exit code 0. The usage shown for an
  // incomplete command, checked next, goes to standard error with 2.
  const RunResult help = Tool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("[--unlisted] [--repair]"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--repair cuts the part off first"), std::string::npos) << help.out;
  const RunResult usage = Tool({"addcall"});
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_NE(usage.err.find("[--unlisted] [--repair]"), std::string::npos) << usage.err;
  EXPECT_NE(usage.err.find("--repair cuts the part record off first"), std::string::npos)
      << usage.err;
  const std::string manual = ReadFile(std::string(ORV_SOURCE_DIR) + "/docs/man/orvboard.1");
  // The manual is roff source, which writes a literal hyphen as \-, so the option is searched for
  // in that form.
  EXPECT_NE(manual.find(".BR \\-\\-repair ."), std::string::npos);
  EXPECT_NE(manual.find("cuts the part record off first"), std::string::npos);
}

// Each refusal says why, and nothing is made.
TEST(OrvboardTest, AddCallSaysWhyItRefuses) {
  TempDir d;
  // The last two cases give the control byte raw and as \x07 text; the message must show either
  // one in the same escaped form.
  const struct {
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {{"--node", "0"},
       "orvboard: addcall: --node: expected a whole number from 1 to 225, got '0' (a board's "
       "nodes are 1 to 225)\n"},
      {{"--node", "226"},
       "orvboard: addcall: --node: expected a whole number from 1 to 225, got '226' (a board's "
       "nodes are 1 to 225)\n"},
      {{"--location", "\x1B[6n"},
       "orvboard: addcall: --location holds a control byte: '\\x1B[6n'\n"},
      {{"--name", "a\\x07b"}, "orvboard: addcall: --name holds a control byte: 'a\\x07b'\n"},
  };
  for (const auto& c : cases) {
    // A case's own options go behind a valid call. The last case therefore passes --name twice,
    // and its message shows that the later one is looked at too.
    std::vector<std::string> args = {"addcall", d.Path(), "--name", "X"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult r = Tool(args);
    EXPECT_EQ(r.exit_code, 2) << c.message;
    // The usage text follows the reason on standard error, so the comparison stops where it
    // begins. Without a "usage:" the whole output is compared.
    EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), c.message);
  }
  EXPECT_FALSE(PathExists(d / "LASTCALL.DAT"));
}

// CP437 letters are no control bytes, and nodes 1 and 225 are nodes.
TEST(OrvboardTest, AddCallTakesEightBitLettersAndEveryNode) {
  TempDir d;
  // The name carries byte 81h as escaped text and the location carries it raw; both must reach the
  // record as the same single byte. 225 is the highest node accepted.
  ASSERT_EQ(Tool({"addcall", d.Path(), "--name", "M\\x81ller", "--location", "Z\x81rich", "--node",
                  "225"})
                .exit_code,
            0);
  ASSERT_EQ(Tool({"addcall", d.Path(), "--name", "Ann", "--node", "1"}).exit_code, 0);
  const std::string bytes = ReadFile(d / "LASTCALL.DAT");
  ASSERT_EQ(bytes.size(), 2u * LastCallerRecord::kSize);
  LastCallerRecord a, b;
  std::copy(bytes.begin(), bytes.begin() + 170, a.Data());
  std::copy(bytes.begin() + 170, bytes.end(), b.Data());
  EXPECT_EQ(a.UserName().Str(), "M\x81ller");
  EXPECT_EQ(a.Location().Str(), "Z\x81rich");
  EXPECT_EQ(a.Node(), 225);
  EXPECT_EQ(b.Node(), 1);
}

// A board directory gives DIR/LASTCALL.DAT and an existing file is itself;
// a name that does not exist is made only as a call log in a directory that
// exists, so a mistyped directory never becomes a file.
TEST(OrvboardTest, AddCallFindsTheCallLogOrRefusesAMissingDirectory) {
  TempDir d;
  WriteFile(d / "OLD.DAT", "");
  std::filesystem::create_directory(d / "board");
  // Success and failure share one table: an empty message demands a silent run, and an empty
  // `written` means that no call was stored.
  const struct {
    std::string target;
    std::string cwd;
    int exit_code;
    std::string message;  // the whole of stderr
    std::string written;  // the file that holds the call afterwards
  } cases[] = {
      {d / "board", "", 0, "", d / "board/LASTCALL.DAT"},
      {d / "board/", "", 0, "", d / "board/LASTCALL.DAT"},
      {d / "OLD.DAT", "", 0, "", d / "OLD.DAT"},
      {d / "board/lastcall.dat", "", 0, "", d / "board/lastcall.dat"},
      {"LASTCALL.DAT", d.Path(), 0, "", d / "LASTCALL.DAT"},
      {"board", d.Path(), 0, "", d / "board/LASTCALL.DAT"},
      {d / "typo-dir", "", 1,
       "orvboard: addcall: no such directory: " + (d / "typo-dir") +
           " (a new call log is made only as LASTCALL.DAT in a board directory)\n",
       ""},
      {"typo-dir", d.Path(), 1,
       "orvboard: addcall: no such directory: typo-dir (a new call log is made only as "
       "LASTCALL.DAT in a board directory)\n",
       ""},
      {d / "typo-dir/", "", 1, "orvboard: addcall: no such directory: " + (d / "typo-dir") + "\n",
       ""},
      {d / "board/CALLS.DAT", "", 1,
       "orvboard: addcall: no such directory: " + (d / "board/CALLS.DAT") +
           " (a new call log is made only as LASTCALL.DAT in a board directory)\n",
       ""},
      {d / "no/such/LASTCALL.DAT", "", 1,
       "orvboard: addcall: no such directory: " + (d / "no/such") + "\n", ""},
      {d / "OLD.DAT/LASTCALL.DAT", "", 1,
       "orvboard: addcall: no such directory: " + (d / "OLD.DAT") + "\n", ""},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // Every case starts from the same state, or the one-record check below would count earlier
    // calls. Both spellings are removed because they are different files where names are
    // case-sensitive. The error code swallows the usual case of a file that is not there.
    std::filesystem::remove(d / "board/LASTCALL.DAT", ec);
    std::filesystem::remove(d / "board/lastcall.dat", ec);
    std::filesystem::remove(d / "LASTCALL.DAT", ec);
    WriteFile(d / "OLD.DAT", "");
    RunOptions o;
    o.args = {"addcall", c.target, "--name", "Ann"};
    // An empty cwd means the test's own directory, which does no harm because those cases use full
    // paths.
    o.cwd = c.cwd;
    const RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.target;
    EXPECT_EQ(r.err, c.message) << c.target;
    if (!c.written.empty()) {
      // Exactly one record: a target that already exists is appended to, and OLD.DAT was emptied
      // just above.
      EXPECT_EQ(ReadFile(c.written).size(), LastCallerRecord::kSize) << c.target;
    }
    // Nothing but what was there and the call log written.
    std::vector<std::string> want = {"OLD.DAT", "board"};
    // Put at the front to keep the list in the order Files() returns, capitals before small
    // letters: LASTCALL.DAT, OLD.DAT, board.
    if (c.written == d / "LASTCALL.DAT") want.insert(want.begin(), "LASTCALL.DAT");
    EXPECT_EQ(Files(d.Path()), want) << c.target;
  }
}

// A log that ends in a part record would take the call at the wrong offset:
// refused, saying how long the part is, or cut off with --repair.
TEST(OrvboardTest, AddCallOnALogThatEndsInAPartRecord) {
  LastCallerRecord first;
  first.SetUserName("First");
  // Built with an explicit length, because the record holds zero bytes that would end a C string
  // early.
  const std::string whole(reinterpret_cast<const char*>(first.Data()), LastCallerRecord::kSize);
  // The parts cover a length in the middle and both extremes, 1 and 169 of 170 bytes. The one-byte
  // log also has no whole call in front of its part.
  const struct {
    std::string log;
    int part;
  } cases[] = {{whole + std::string(37, 'p'), 37},
               {std::string(1, 'p'), 1},
               {whole + whole + std::string(169, 'p'), 169}};
  for (const auto& c : cases) {
    TempDir d;
    const std::string file = d / "LASTCALL.DAT";
    // Integer division drops the part: 207 bytes give 1 call, 1 byte gives 0, and 509 bytes give
    // 2.
    const size_t calls = c.log.size() / LastCallerRecord::kSize;
    WriteFile(file, c.log);
    RunResult r = Tool({"addcall", d.Path(), "--name", "New"});
    EXPECT_EQ(r.exit_code, 1) << c.part;
    EXPECT_EQ(r.err, "orvboard: addcall: " + file + " ends in a part record of " +
                         std::to_string(c.part) + " bytes (" + std::to_string(c.log.size()) +
                         " bytes are not whole calls of 170); nothing written; --repair cuts "
                         "it off\n");
    EXPECT_EQ(ReadFile(file), c.log) << "unchanged";

    // Named by its file this time, where the refused run used the directory; the messages give the
    // same path both ways.
    r = Tool({"addcall", file, "--name", "New", "--repair"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "orvboard: addcall: cut off the part record of " + std::to_string(c.part) +
                         " bytes at the end of " + file + "\n");
    const std::string after = ReadFile(file);
    // The part is gone and one call is added, so the log of 207 bytes becomes 340. The next check
    // makes sure that the whole calls before the cut are untouched.
    ASSERT_EQ(after.size(), (calls + 1) * LastCallerRecord::kSize) << c.part;
    EXPECT_EQ(after.substr(0, calls * LastCallerRecord::kSize),
              c.log.substr(0, calls * LastCallerRecord::kSize));
    LastCallerRecord added;
    std::copy(after.end() - LastCallerRecord::kSize, after.end(), added.Data());
    EXPECT_EQ(added.UserName().Str(), "New");

    // A whole log needs no repair: --repair then only appends.
    r = Tool({"addcall", file, "--name", "Next", "--repair"});
    EXPECT_EQ(r.exit_code, 0);
    // The notice about a cut must not appear when nothing was cut.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(file).size(), (calls + 2) * LastCallerRecord::kSize);
  }
}

// The usage names every command with its options; a wrong one is named.
TEST(OrvboardTest, UsageListsEveryCommand) {
  const RunResult r = Tool({"frobnicate"});
  EXPECT_EQ(r.exit_code, 2);
  // rfind with position 0 can match only at the very start, so this demands that the message come
  // first, ahead of the usage text.
  EXPECT_EQ(r.err.rfind("orvboard: unknown command 'frobnicate'\n", 0), 0u) << r.err;
  for (const char* part :
       {"build SOURCE DIR", "dump FILE [--kind KIND] [--table]", "addcall DIR|FILE --name NAME",
        "--star-value N", "show FILE [--node N] [--mode ANS|ASC] [--screen]", "needs ORVANE",
        "door32 FILE DIR [--node N]", "screenshot DUMP FILE.svg"}) {
    EXPECT_NE(r.err.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(Tool({}).exit_code, 2);
  // The unknown name is repeated in the message, so its escape byte must not reach the terminal
  // raw.
  EXPECT_EQ(Tool({"\x1B[2J"}).err.find('\x1B'), std::string::npos) << "the name is escaped";
}

// Each message starts with "orvboard:", names what is wrong and why.
TEST(OrvboardTest, MessagesNameTheOptionAndTheReason) {
  TempDir d;
  // A full-sized file of a known name, so that the dump cases fail on their options and not on the
  // file.
  WriteFile(d / "CONFIG.1", std::string(10000, '\0'));
  // The codes follow one rule: 2 when the command line is wrong, 1 when it is sound but a file, a
  // directory or the ORVANE setting is missing. NEWS.ORV is not created, so the last show case
  // also demands that ORVANE is checked before the file is opened.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } cases[] = {
      {{"build", d / "src.txt"}, 2, "orvboard: build: name the source and the board directory"},
      {{"build", d / "missing.txt", d / "b"},
       1,
       "orvboard: cannot read " + (d / "missing.txt") + ": No such file or directory"},
      {{"build", d.Path(), d / "b"}, 1, "orvboard: cannot read " + d.Path() + ": Is a directory"},
      {{"dump", d / "CONFIG.1", "--kind"}, 2, "orvboard: dump: --kind needs a kind"},
      {{"dump", d / "CONFIG.1", "--kind", "floppy"},
       2,
       "orvboard: dump: --kind: unknown kind 'floppy'"},
      {{"dump", d / "CONFIG.1", "--tabel"}, 2, "orvboard: dump: unknown option '--tabel'"},
      {{"dump", d / "CONFIG.1", "--table"}, 2, "orvboard: dump: --table is for LASTCALL.DAT"},
      {{"dump", d / "LASTCALL.DAT"},
       1,
       "orvboard: cannot read " + (d / "LASTCALL.DAT") + ": No such file or directory"},
      {{"show", d / "NEWS.ORV", "--mode", "RIP"},
       2,
       "orvboard: show: --mode: expected ANS or ASC, got 'RIP'"},
      {{"show", d / "NEWS.ORV", "--node"}, 2, "orvboard: show: --node needs a value"},
      {{"show", d / "NEWS.ORV"}, 1, "orvboard: show: ORVANE is not set"},
      {{"addcall", d / "no/such/dir/LASTCALL.DAT", "--name", "A"},
       1,
       "orvboard: addcall: no such directory: " + (d / "no/such/dir")},
      {{"screenshot", d / "CONFIG.1"},
       2,
       "orvboard: screenshot: name the screen dump and the picture"},
  };
  for (const auto& c : cases) {
    const RunResult r = Tool(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.message;
    // Compares the beginning only, since details or the usage text may follow.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << "want: " << c.message << "\ngot: " << r.err;
  }
}

// A file that is not board text stops the build at its first bad line, whose
// bytes are shown escaped.
TEST(OrvboardTest, BuildOfBinaryStopsAtTheFirstBadLine) {
  TempDir d;
  // The length 12 is passed because the bytes end in two zeros that a C string would lose. The
  // literal is split after \x7F because the E that follows is a hex digit and would be read as
  // part of the escape.
  std::string binary = std::string(
                           "\x7F"
                           "ELF\x02\x01\x1B[2J\x00\x00",
                           12) +
                       "\n";
  // Fifty more bad lines follow; the exact comparison of the output below fails if any of them is
  // reported as well.
  for (int i = 0; i < 50; ++i) binary += std::string("\x01\x9B\x1B]0;x\x07 = 1\n");
  WriteFile(d / "ls", binary);
  const RunResult r = Tool({"build", d / "ls", d / "board"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "orvboard: " + (d / "ls") +
                ":1: not board text: control bytes in '\\x7FELF\\x02\\x01\\x1B[2J\\x00\\x00' "
                "(write a byte in a value as \\xNN)\n");
  // The board directory must not be left behind by a build that stopped while reading its source.
  EXPECT_FALSE(PathExists(d / "board"));
}

TEST(OrvboardTest, TablesSayWhenAPartRecordIsLeftOut) {
  TempDir d;
  // 350 bytes are whole records of this file, so the 7 added here are the part that the table must
  // mention.
  WriteFile(d / "BBS1.DAT", std::string(350 + 7, '\0'));
  RunResult r = Tool({"dump", d / "BBS1.DAT", "--table"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("(7 trailing bytes are a part record, left out"), std::string::npos)
      << r.out;
  // One call of 170 and another that lacks its last byte: the table must count 1 and not round up.
  WriteFile(d / "LASTCALL.DAT", std::string(170 + 169, '\0'));
  r = Tool({"dump", d / "LASTCALL.DAT", "--table"});
  EXPECT_NE(r.out.find("1 call(s), 169 trailing bytes not read (a part record"), std::string::npos)
      << r.out;
  // Exactly two calls, to show that the remark is absent when nothing is left over.
  WriteFile(d / "LASTCALL.DAT", std::string(340, '\0'));
  r = Tool({"dump", d / "LASTCALL.DAT", "--table"});
  EXPECT_EQ(r.out.find("trailing"), std::string::npos) << r.out;
}

TEST(OrvboardTest, DumpNeedsAKnownKind) {
  TempDir d;
  // The name matches no kind the tool knows, so it must ask for one and not guess from the
  // content.
  WriteFile(d / "MYSTERY.BIN", "x");
  RunResult r = Tool({"dump", d / "MYSTERY.BIN"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("give --kind"), std::string::npos);
  // With the kind given, the single byte is dumped as a short record and the run succeeds.
  r = Tool({"dump", d / "MYSTERY.BIN", "--kind", "lastcall"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Tool({"dump", d / "NOPE.DAT", "--kind", "lastcall"});
  // The kind is valid here, so the absent file is what fails, with 1 where the unknown kind gave
  // 2.
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
}  // namespace orv::test
