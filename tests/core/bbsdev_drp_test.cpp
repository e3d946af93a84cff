// BBSDEV.DRP: its fields read, every rule it states refused by its line, its
// names made CP437; and where the door looks for it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/core/door_options.h"
#include "tests/support/process_runner.h"

namespace orv {
namespace {

// 2026-08-29T19:00:00Z, an hour before the example's deadline.
constexpr int64_t kNow = 1788030000;

// Keys are the 1-based line numbers of the drop file, so a test can change a field by the same
// number the parser puts in its message. std::map iterates in ascending key order, which is what
// puts the fields on the right lines when the text is built.
std::map<int, std::string> Example() {
  return {{1, "1.0"},
          {2, "socket"},
          {3, "5"},
          {4, "Example User"},
          {5, "550e8400-e29b-41d4-a716-446655440000"},
          {6, "80"},
          {7, "25"},
          {8, "Y"},
          {9, "N"},
          {10, "1.332"},
          {11, "2026-08-29T20:00:00Z"},
          {12, "IBM437"},
          {13, "en-US"},
          {14, "Example Software 3.21"},
          {15, "Example Board"},
          {16, "Example Sysop"},
          {17, "90"},
          {18, "1"},
          {19, "Y"}};
}

// Keys are not written out: position comes purely from iteration order, so a gap in the map would
// shift the later fields up a line. An empty value still gives a line of its own, and the last
// line is terminated too.
std::string Written(const std::map<int, std::string>& fields, const char* end = "\r\n") {
  std::string text;
  for (const auto& [line, value] : fields) text += value + end;
  return text;
}

// The map is taken by value, so a change made for one case can't leak into the next. A key from 1
// to 19 overwrites that line, and a higher one appends: {20, "extra"} becomes a twentieth line.
// Setting "" blanks a line but keeps it in place; lines can't be removed this way.
std::string With(std::map<int, std::string> fields, const std::map<int, std::string>& changes) {
  for (const auto& [line, value] : changes) fields[line] = value;
  return Written(fields);
}

// The clock is passed in as kNow, so the result doesn't depend on when the test runs: 20:00:00Z
// minus 19:00:00Z leaves 3600 seconds. The expected page length is 24 for a screen of 25 rows.
TEST(BbsDevDrp, TheExampleGivesEveryField) {
  BoardDropFile f;
  std::string error;
  ASSERT_TRUE(ParseBbsDevDrp(Written(Example()), kNow, &f, &error)) << error;
  EXPECT_EQ(f.format, BoardDropFormat::kBbsDevDrp);
  EXPECT_EQ(f.line.kind, BoardLine::Kind::kSocket);
  EXPECT_EQ(f.line.handle, 5);
  EXPECT_EQ(f.user_name, "Example User");
  EXPECT_EQ(f.real_name, "Example User") << "the format has no real name";
  EXPECT_EQ(f.user_key, "550e8400-e29b-41d4-a716-446655440000");
  EXPECT_EQ(f.screen_columns, 80);
  EXPECT_EQ(f.screen_rows, 25);
  EXPECT_EQ(f.page_length, 24);
  EXPECT_TRUE(f.ansi);
  EXPECT_EQ(f.emulation, BoardDropFile::Emulation::kAnsi);
  EXPECT_EQ(f.deadline, kNow + 3600);
  EXPECT_EQ(f.seconds_left, 3600);
  EXPECT_FALSE(f.utf8);
  EXPECT_EQ(f.board_name, "Example Board");
  EXPECT_EQ(f.sysop_name, "Example Sysop");
  EXPECT_EQ(f.security, 90);
  EXPECT_EQ(f.node, 1);
}

// Each row starts from the valid example and lists just the lines it changes, followed by the
// complete expected result. A field the change should leave alone is therefore checked as well. A
// handle of -1 marks a line that has no descriptor, which keeps it distinct from the valid
// descriptor 0.
TEST(BbsDevDrp, EachFieldsWordsAndNumbers) {
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    BoardLine::Kind kind;
    int handle;
    int security;
    BoardDropFile::Emulation emulation;
    bool utf8;
    int32_t seconds;
  };
  using K = BoardLine::Kind;
  using E = BoardDropFile::Emulation;
  // 32767 minutes in seconds, 1,966,020. Both a blank deadline and one in 2099 must come out as
  // this figure, so seconds_left alone can't tell the two apart.
  const int32_t most = 32767 * 60;
  const Case cases[] = {
      {"the example", {}, K::kSocket, 5, 90, E::kAnsi, false, 3600},
      {"descriptor 0 is a real one", {{3, "0"}}, K::kSocket, 0, 90, E::kAnsi, false, 3600},
      {"stdio", {{2, "stdio"}, {3, ""}}, K::kStdio, -1, 90, E::kAnsi, false, 3600},
      {"local", {{2, "local"}, {3, ""}}, K::kLocal, -1, 90, E::kAnsi, false, 3600},
      {"sysop", {{17, "sysop"}}, K::kSocket, 5, 255, E::kAnsi, false, 3600},
      {"cosysop", {{17, "cosysop"}}, K::kSocket, 5, 250, E::kAnsi, false, 3600},
      {"RIP", {{9, "Y"}}, K::kSocket, 5, 90, E::kRip, false, 3600},
      {"ASCII", {{8, "N"}}, K::kSocket, 5, 90, E::kAscii, false, 3600},
      {"UTF-8", {{12, "UTF-8"}}, K::kSocket, 5, 90, E::kAnsi, true, 3600},
      {"utf-8, the name case-blind", {{12, "utf-8"}}, K::kSocket, 5, 90, E::kAnsi, true, 3600},
      {"no deadline: no forced logoff", {{11, ""}}, K::kSocket, 5, 90, E::kAnsi, false, most},
      {"a deadline past the kit's count",
       {{11, "2099-01-01T00:00:00Z"}},
       K::kSocket,
       5,
       90,
       E::kAnsi,
       false,
       most},
      {"a later minor with more lines",
       {{1, "1.7"}, {20, "extra"}, {21, "more"}},
       K::kSocket,
       5,
       90,
       E::kAnsi,
       false,
       3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardDropFile f;
    std::string error;
    ASSERT_TRUE(ParseBbsDevDrp(With(Example(), c.changes), kNow, &f, &error)) << error;
    EXPECT_EQ(f.line.kind, c.kind);
    EXPECT_EQ(f.line.handle, c.handle);
    EXPECT_EQ(f.security, c.security);
    EXPECT_EQ(f.emulation, c.emulation);
    EXPECT_EQ(f.utf8, c.utf8);
    EXPECT_EQ(f.seconds_left, c.seconds);
    EXPECT_EQ(f.deadline == 0, c.changes.count(11) == 1 && c.changes.at(11).empty());
  }
  // LF alone ends lines as well.
  BoardDropFile f;
  std::string error;
  EXPECT_TRUE(ParseBbsDevDrp(Written(Example(), "\n"), kNow, &f, &error)) << error;
}

TEST(BbsDevDrp, EveryBrokenRuleIsRefusedWithItsLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // the start of the message
  };
  std::string bare_cr = Written(Example());
  bare_cr.replace(bare_cr.find("Example User\r\n"), 14, "Example\rUser\r\n");
  std::string cut = Written(Example());
  cut.replace(cut.find("Example Board"), 13, "Exa\xC3");
  // Some rows sit right on a boundary. A deadline equal to kNow is refused just like one a second
  // earlier, a height of 65536 is one too many, and a key of a single space counts as empty.
  // "Socket" shows that comm types are case-sensitive, unlike the character set's name.
  const Case cases[] = {
      {"a newer major", With(Example(), {{1, "2.0"}}),
       "line 1: format version 2.0: this door reads version 1.x only, not major version 2"},
      {"an older major", With(Example(), {{1, "0.9"}}), "line 1: format version 0.9"},
      {"no version", With(Example(), {{1, "one"}}), "line 1: the format version"},
      {"a bare CR", bare_cr, "line 4: a CR not followed by LF"},
      {"a byte-order mark", "\xEF\xBB\xBF" + Written(Example()), "line 1: a byte-order mark"},
      {"a cut-short sequence", cut, "line 15: not UTF-8"},
      {"Latin-1 for UTF-8", With(Example(), {{4, "Jos\xE9"}}), "line 4: not UTF-8"},
      {"an overlong form", With(Example(), {{4, "A\xC0\xAF"}}), "line 4: not UTF-8"},
      {"a surrogate", With(Example(), {{4, "A\xED\xA0\x80"}}), "line 4: not UTF-8"},
      {"a past deadline", With(Example(), {{11, "2026-08-29T18:59:59Z"}}),
       "line 11: the logoff deadline 2026-08-29T18:59:59Z has passed"},
      {"a deadline of now", With(Example(), {{11, "2026-08-29T19:00:00Z"}}),
       "line 11: the logoff deadline"},
      {"a deadline not in UTC", With(Example(), {{11, "2026-08-29T20:00:00"}}),
       "line 11: the logoff deadline: expected YYYY-MM-DDTHH:MM:SSZ"},
      {"a date that is none", With(Example(), {{11, "2026-02-30T20:00:00Z"}}),
       "line 11: the logoff deadline: expected"},
      {"an empty alias", With(Example(), {{4, ""}}), "line 4: the caller's alias is empty"},
      {"an empty key", With(Example(), {{5, " "}}), "line 5: the caller's key is empty"},
      {"an empty board name", With(Example(), {{15, ""}}), "line 15: the board's name is empty"},
      {"an empty sysop", With(Example(), {{16, ""}}), "line 16: the sysop's alias is empty"},
      {"a socket without descriptor", With(Example(), {{3, ""}}),
       "line 3: the socket's descriptor is empty"},
      {"a descriptor that is no number", With(Example(), {{3, "-1"}}),
       "line 3: the socket's descriptor: expected a whole number"},
      {"a parameter for stdio", With(Example(), {{2, "stdio"}}),
       "line 3: the comm parameter must be empty for stdio"},
      {"a serial line", With(Example(), {{2, "serial"}}),
       "line 2: the comm type 'serial' is a hardware line"},
      {"a FOSSIL line", With(Example(), {{2, "fossil"}}),
       "line 2: the comm type 'fossil' is a hardware line"},
      {"an unknown comm type", With(Example(), {{2, "Socket"}}),
       "line 2: the comm type: expected local, stdio or socket, got 'Socket'"},
      {"ANSI in small letters", With(Example(), {{8, "y"}}), "line 8: ANSI: expected Y or N"},
      {"RIP as a word", With(Example(), {{9, "yes"}}), "line 9: RIP: expected Y or N"},
      {"a width of 0", With(Example(), {{6, "0"}}), "line 6: the screen width"},
      {"a height past 65535", With(Example(), {{7, "65536"}}), "line 7: the screen height"},
      {"an access word", With(Example(), {{17, "admin"}}),
       "line 17: the access level: expected a whole number from 0 to 255, sysop or cosysop"},
      {"node 0", With(Example(), {{18, "0"}}), "line 18: the node number"},
      {"a signed node", With(Example(), {{18, "-1"}}), "line 18: the node number"},
      {"an empty character set", With(Example(), {{12, ""}}),
       "line 12: the caller's character set is empty"},
      {"the local display as a word", With(Example(), {{19, "yes"}}), "line 19:"},
      {"short", "1.0\r\nlocal\r\n", "line 3: missing: a BBSDEV.DRP has at least 19"},
      {"a control byte in the alias", With(Example(), {{4, "Ex\x1b[2Jample"}}),
       "line 4: the caller's alias holds a control byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardDropFile f;
    std::string error;
    EXPECT_FALSE(ParseBbsDevDrp(c.text, kNow, &f, &error));
    // rfind with position 0 can match at the very start or nowhere, so this is a prefix test. The
    // table can then leave out the rest of a message, but not its line number.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// The replacement is per character, not per byte: the three bytes of the CJK character and the
// four of the emoji each become a single "?". The last row is U+263A, whose CP437 glyph has code
// 1; it becomes "?" so that no control byte gets into a name.
TEST(BbsDevDrp, Utf8NamesBecomeCp437WhereThePageHasThem) {
  const struct {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"Jos\xC3\xA9", "Jos\x82"},                // é
      {"\xC3\x84rger", "\x8Erger"},              // Ä
      {"\xE2\x95\x94\xE2\x95\x90", "\xC9\xCD"},  // box lines
      {"Zo\xC3\xAB \xE6\x97\xA5", "Zo\x89 ?"},   // a CJK character has no glyph
      {"\xF0\x9F\x98\x80!", "?!"},               // nor has an emoji
      {"\xE2\x98\xBA", "?"},                     // a glyph of a control byte stays no control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    BoardDropFile f;
    std::string error;
    // The same text goes into the alias, the board name and the sysop name, so all three must pass
    // through the same conversion.
    ASSERT_TRUE(ParseBbsDevDrp(With(Example(), {{4, c.utf8}, {15, c.utf8}, {16, c.utf8}}), kNow, &f,
                               &error))
        << error;
    EXPECT_EQ(f.user_name, c.cp437);
    EXPECT_EQ(f.board_name, c.cp437);
    EXPECT_EQ(f.sysop_name, c.cp437);
  }
}

TEST(BbsDevDrp, TheNameIsFoundInAnyCase) {
  for (const char* name : {"BBSDEV.DRP", "bbsdev.drp", "/bbs/node2/BbsDev.Drp"}) {
    // Starting at -1 shows that the call really stores 0. The third name also checks that the
    // directory is ignored: the 2 in "node2" must not be taken for a node number.
    int node = -1;
    EXPECT_EQ(BoardDropFormatOf(name, &node), BoardDropFormat::kBbsDevDrp) << name;
    EXPECT_EQ(node, 0);
  }
  EXPECT_STREQ(BoardDropFormatName(BoardDropFormat::kBbsDevDrp), "BBSDEV.DRP");
  EXPECT_NE(std::string(kDoorOptionsHelp).find("BBSDEV.DRP"), std::string::npos);
  EXPECT_NE(std::string(kDoorOptionsHelp).find("BBSDEV_DRP"), std::string::npos);
}

// The environment of a case, put back afterwards.
class DropFilePlace : public ::testing::Test {
 protected:
  // Both variables influence the choice of drop file, so values inherited from the shell running
  // the tests must go first. The old working directory is saved before the move into the temporary
  // one, where a relative lookup finds just what the test puts there.
  void SetUp() override {
    unsetenv("BBSDEV_DRP");
    unsetenv("ORVANE");
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
  }
  // Runs before dir_ is destroyed, so the process is no longer inside the temporary directory by
  // then.
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    unsetenv("BBSDEV_DRP");
    unsetenv("ORVANE");
  }
  // Puts a program name in front, so callers list just the real arguments. Errors are returned in
  // the options and not asserted here, because some callers expect one.
  DoorOptions Take(std::vector<std::string> args) {
    args.insert(args.begin(), "door");
    DoorOptions o;
    TakeDoorOptions(args, &o);
    return o;
  }
  test::TempDir dir_;
  std::filesystem::path cwd_;
};

// The steps build on each other and can't be reordered: the file made in the working directory
// stays to the end, and the variables are set and cleared around it. The order of precedence shown
// is BBSDEV_DRP, then -D, then a file in the working directory, while -L turns off both the
// variable and the file.
TEST_F(DropFilePlace, TheEnvironmentThenTheCommandLineThenTheWorkingDirectory) {
  EXPECT_EQ(Take({"1"}).drop_file, "") << "no file anywhere";
  EXPECT_EQ(Take({"-D", "DOOR32.SYS"}).drop_file, "DOOR32.SYS");

  // The file is empty, so it is found by name alone and its content plays no part here. The result
  // keeps the small letters of the name on disk.
  test::WriteFile(dir_ / "bbsdev.drp", "");
  EXPECT_EQ(Take({}).drop_file, "bbsdev.drp") << "beside a door with no board";
  EXPECT_EQ(Take({"-D", "DOOR32.SYS"}).drop_file, "DOOR32.SYS");
  EXPECT_EQ(Take({"-L"}).drop_file, "") << "a local try-out reads none";
  // The file is still in the working directory; setting ORVANE is enough to stop it from being
  // picked up.
  setenv("ORVANE", "/srv/orvane", 1);
  EXPECT_EQ(Take({"1"}).drop_file, "") << "a board's door reads its own drop file";

  setenv("BBSDEV_DRP", "/bbs/node3/BBSDEV.DRP", 1);
  EXPECT_EQ(Take({"1"}).drop_file, "/bbs/node3/BBSDEV.DRP") << "on a board too";
  EXPECT_EQ(Take({"-D", "DOOR32.SYS"}).drop_file, "/bbs/node3/BBSDEV.DRP");
  const DoorOptions local = Take({"-L"});
  EXPECT_EQ(local.drop_file, "");
  EXPECT_EQ(local.error, "");
  // With ORVANE gone, --door-dir is given without a drop file option, and the variable alone must
  // be enough to avoid an error.
  unsetenv("ORVANE");
  const DoorOptions dir = Take({"--door-dir", "/doors/x"});
  EXPECT_EQ(dir.error, "") << "BBSDEV_DRP names a drop file as --dropfile does";

  // 300 characters is well over the limit. The message must begin with the variable's name, so
  // that the user knows the path didn't come from the command line.
  setenv("BBSDEV_DRP", std::string(300, 'x').c_str(), 1);
  EXPECT_EQ(Take({}).error.rfind("BBSDEV_DRP: a path of 255 characters or more", 0), 0u)
      << Take({}).error;
}

}  // namespace
}  // namespace orv
