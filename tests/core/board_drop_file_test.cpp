// Other boards' drop files: each format read into the same facts, each bad
// file refused with the line that is wrong.
#include "orvane/doorkit/core/board_drop_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/process_runner.h"

namespace orv {
namespace {

// The lines of a file, CR LF ended.
std::string Lines(std::initializer_list<const char*> lines, const char* end = "\r\n") {
  // Each line gets the line end, the last one too, so a file built here closes with a line break.
  // Replace needs that break to find the end of the line it changes.
  std::string text;
  for (const char* line : lines) text += std::string(line) + end;
  return text;
}

// By line number: 1 is the comm type (2, a socket), 2 the handle, 3 the rate, 5 the record number,
// 6 the real name, 7 the handle the caller goes by, 8 the security level, 9 the minutes, 10 the
// emulation and 11 the node. The 45 minutes come out as 45 * 60 = 2700 seconds.
const std::string kDoor32 = Lines(
    {"2", "5", "38400", "Mystery BBS 1.0", "17", "Ada Lovelace", "Countess", "50", "45", "1", "3"});

std::string DoorSys(bool long_form, const char* end = "\r\n") {
  std::string text = Lines({"COM1:",
                            "38400",
                            "8",
                            "2",
                            "38400",
                            "Y",
                            "N",
                            "Y",
                            "Y",
                            "ADA LOVELACE",
                            "LONDON, ENGLAND",
                            "555-1234",
                            "555-5678",
                            "SECRET",
                            "40",
                            "12",
                            "12/24/26",
                            "2700",
                            "45",
                            "GR",
                            "23",
                            "N",
                            "1,2",
                            "1",
                            "12/31/99",
                            "17",
                            "Z",
                            "0",
                            "0",
                            "0",
                            "9999"},
                           end);
  if (long_form) {
    text += Lines({"01/01/80", "C:\\BBS",  "C:\\BBS\\TEXT",
                   "SYSOP",    "Countess", "00:00",
                   "Y",        "N",        "Y",
                   "7",        "0",        "12/24/26",
                   "10:00",    "09:00",    "10",
                   "0",        "0",        "0",
                   "note",     "0",        "0"},
                  end);
  }
  return text;
}

const std::string kDorInfo = Lines({"Mystery BBS", "Sam", "Sysop", "COM2", "19200 BAUD,N,8,1", "0",
                                    "ADA", "LOVELACE", "London", "1", "30", "20", "-1"});

std::string Chain(const char* seconds, const char* remote = "1") {
  return Lines({"17",       "Countess", "Ada Lovelace", "",         "36",      "F",     "12.50",
                "12/24/26", "80",       "25",           "60",       "0",       "0",     "1",
                remote,     seconds,    "C:\\TEXT",     "C:\\DATA", "bbs.log", "38400", "1",
                "Mystery",  "Sam",      "36000",        "0",        "0",       "0",     "0",
                "0",        "8N1"},
               "\n");
}

// One file that must be read, and the facts it must give. A fact the format does not carry is
// expected as empty or 0, such as the location in a DOOR32.SYS or the node in a CHAIN.TXT.
struct Good {
  const char* what;
  BoardDropFormat format;
  std::string text;
  const char* user;
  const char* real;
  const char* location;
  int security;
  int32_t seconds;
  bool ansi;
  int node;
  int page;
  BoardLine::Kind line;
  // The handle for a DOOR32.SYS, the COM port number for the other formats; the check in the
  // test's loop picks the field.
  int handle_or_port;
};

// Runs each format through the common entry point, which takes the format as an argument, and
// compares the same set of facts for all of them.
TEST(BoardDropFile, EachFormatGivesTheCallerAndTheLine) {
  using K = BoardLine::Kind;
  const Good cases[] = {
      {"DOOR32.SYS", BoardDropFormat::kDoor32Sys, kDoor32, "Countess", "Ada Lovelace", "", 50, 2700,
       true, 3, 0, K::kSocket, 5},
      {"DOOR32.SYS, LF alone, no handle", BoardDropFormat::kDoor32Sys,
       Lines({"1", "7", "9600", "B", "1", "Ada", "", "10", "5", "0", "9"}, "\n"), "Ada", "Ada", "",
       10, 300, false, 9, 0, K::kSerial, 7},
      {"DOOR32.SYS local, blanks around", BoardDropFormat::kDoor32Sys,
       Lines({" 0 ", "-1", "0", "B", "1", "Ada", "A", "10", " 5", "1", "1"}), "A", "Ada", "", 10,
       300, true, 1, 0, K::kLocal, -1},
      {"DOOR.SYS of 31 lines", BoardDropFormat::kDoorSys, DoorSys(false), "ADA LOVELACE",
       "ADA LOVELACE", "LONDON, ENGLAND", 40, 2700, true, 2, 23, K::kSerial, 1},
      {"DOOR.SYS of 52 lines, LF alone", BoardDropFormat::kDoorSys, DoorSys(true, "\n"), "Countess",
       "ADA LOVELACE", "LONDON, ENGLAND", 40, 2700, true, 2, 23, K::kSerial, 1},
      {"DORINFO1.DEF", BoardDropFormat::kDorInfo, kDorInfo, "ADA LOVELACE", "ADA LOVELACE",
       "London", 30, 1200, true, 0, 0, K::kSerial, 2},
      {"DORINFO1.DEF without its last line", BoardDropFormat::kDorInfo,
       kDorInfo.substr(0, kDorInfo.size() - 4), "ADA LOVELACE", "ADA LOVELACE", "London", 30, 1200,
       true, 0, 0, K::kSerial, 2},
      {"CHAIN.TXT, seconds with decimals", BoardDropFormat::kChainTxt, Chain("   3600.00"),
       "Countess", "Ada Lovelace", "", 60, 3600, true, 0, 24, K::kSerial, 1},
      {"CHAIN.TXT local", BoardDropFormat::kChainTxt, Chain("600", "0"), "Countess", "Ada Lovelace",
       "", 60, 600, true, 0, 24, K::kLocal, 0},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each case, so that a fact left over from the case before cannot make this
    // one pass.
    BoardDropFile f;
    std::string error;
    // ASSERT leaves the whole test here, since the facts of a file that was not read would mean
    // nothing; the message then shows the parser's error.
    ASSERT_TRUE(ParseBoardDropFile(c.format, c.text, &f, &error)) << error;
    EXPECT_EQ(f.user_name, c.user);
    EXPECT_EQ(f.real_name, c.real);
    EXPECT_EQ(f.location, c.location);
    EXPECT_EQ(f.security, c.security);
    EXPECT_EQ(f.seconds_left, c.seconds);
    EXPECT_EQ(f.ansi, c.ansi);
    EXPECT_EQ(f.node, c.node);
    EXPECT_EQ(f.page_length, c.page);
    EXPECT_EQ(f.line.kind, c.line);
    EXPECT_EQ(c.line == K::kSocket || c.format == BoardDropFormat::kDoor32Sys ? f.line.handle
                                                                              : f.line.com_port,
              c.handle_or_port);
  }
}

TEST(BoardDropFile, TheDoorSysPasswordIsNeverKept) {
  BoardDropFile f;
  std::string error;
  ASSERT_TRUE(ParseDoorSys(DoorSys(true), &f, &error)) << error;
  for (const std::string* field : {&f.user_name, &f.real_name, &f.location}) {
    EXPECT_EQ(field->find("SECRET"), std::string::npos) << *field;
  }
}

// Puts other text in place of one line, counted from 1 as in the error messages. The line must
// exist: when find runs out of line breaks it returns npos, and npos + 1 wraps to 0, the start of
// the text.
std::string Replace(std::string text, int line, const std::string& with) {
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const size_t end = text.find('\n', start);
  return text.replace(start, end - 1 - start, with);  // keeps the CR LF
}

// DOOR.SYS holds the caller's password on line 14: a message never quotes a
// line of it, so the password cannot reach one from any field, nor when a
// line break in an earlier field moves it into the next one.
TEST(BoardDropFile, DoorSysMessagesNeverQuoteALine) {
  // The check below looks for "HUNTER" without the digit, so a message that quotes only the
  // greater part of the value is caught too.
  const std::string password = "HUNTER2";
  std::string moved = DoorSys(false);
  const size_t after_location = moved.find("LONDON, ENGLAND\r\n") + 17;
  moved.insert(after_location, "UNITED KINGDOM\r\n");
  std::vector<std::pair<std::string, std::string>> cases = {
      {Replace(moved, 15, password), "line 15: the security level"},
  };
  // On these lines the parser expects a number, a port or one of a few words, so the password
  // itself is a bad value there and must bring an error that names the line but not the text.
  for (const int line : {1, 2, 4, 15, 18, 19, 20, 21}) {
    cases.push_back({Replace(DoorSys(false), line, password), "line " + std::to_string(line)});
  }
  for (const int line : {10, 11}) {
    cases.push_back({Replace(DoorSys(false), line, password + "\x1B[2J"),
                     "line " + std::to_string(line) + ": the caller's"});
  }
  for (const auto& [text, start] : cases) {
    SCOPED_TRACE(start);
    BoardDropFile f;
    std::string error;
    EXPECT_FALSE(ParseDoorSys(text, &f, &error));
    // rfind with position 0 can match only at the very start, so this tests that the message
    // begins with the expected text, without searching the rest of it.
    EXPECT_EQ(error.rfind(start, 0), 0u) << error;
    EXPECT_EQ(error.find("HUNTER"), std::string::npos) << error;
  }
  // The other formats still show what they got.
  BoardDropFile f;
  // The counterpart: silence about the value is a rule for DOOR.SYS alone. A DOOR32.SYS has no
  // password line, and its message quotes the bad value to help the sysop.
  std::string error;
  EXPECT_FALSE(ParseDoor32Sys(Replace(kDoor32, 9, "lots"), &f, &error));
  EXPECT_NE(error.find("got 'lots'"), std::string::npos) << error;
}

// One file that must be refused. Only the start of the message is compared, so its later wording
// can change without touching the table, while the line number stays fixed.
struct Bad {
  const char* what;
  BoardDropFormat format;
  std::string text;
  const char* error;  // the start of the message
};

TEST(BoardDropFile, EveryBadFileIsRefusedWithItsLine) {
  const std::string long_line(10000, 'x');
  // The length is given because the bytes include zeros; built from the literal alone, the string
  // would stop at the first of them.
  const std::string junk("\x7f\x45\x4c\x46\x02\x01\x01\x00\x00\x00\xff\xfe", 12);
  const Bad cases[] = {
      {"empty", BoardDropFormat::kDoor32Sys, "", "line 1: missing: a DOOR32.SYS has at least 11"},
      {"short", BoardDropFormat::kDoor32Sys, Lines({"2", "5", "38400"}), "line 4: missing"},
      {"text for a number", BoardDropFormat::kDoor32Sys, Replace(kDoor32, 9, "lots"),
       "line 9: the minutes left: expected a whole number from 0 to 32767, got 'lots'"},
      {"negative minutes", BoardDropFormat::kDoor32Sys, Replace(kDoor32, 9, "-5"), "line 9:"},
      {"huge minutes", BoardDropFormat::kDoor32Sys, Replace(kDoor32, 9, "99999999999"), "line 9:"},
      {"comm type out of range", BoardDropFormat::kDoor32Sys, Replace(kDoor32, 1, "3"),
       "line 1: the comm type"},
      {"emulation out of range", BoardDropFormat::kDoor32Sys, Replace(kDoor32, 10, "7"),
       "line 10: the emulation"},
      {"node 0", BoardDropFormat::kDoor32Sys, Replace(kDoor32, 11, "0"), "line 11: the node"},
      {"a control byte in the name", BoardDropFormat::kDoor32Sys,
       Replace(kDoor32, 7, "Count\x1b[2Jess"), "line 7: the caller's handle holds a control byte"},
      {"no name at all", BoardDropFormat::kDoor32Sys, Replace(Replace(kDoor32, 6, ""), 7, ""),
       "line 7: the caller has neither"},
      {"a line of 10,000 characters", BoardDropFormat::kDoor32Sys, Replace(kDoor32, 4, long_line),
       "line 4: a line of 10000 characters"},
      {"binary junk", BoardDropFormat::kDoor32Sys, junk, "line 2: missing"},
      {"DOOR.SYS short", BoardDropFormat::kDoorSys, DoorSys(false).substr(0, 60),
       "line 12: missing: a DOOR.SYS has at least 21"},
      {"DOOR.SYS port", BoardDropFormat::kDoorSys, Replace(DoorSys(false), 1, "LPT1:"),
       "line 1: the comm port"},
      {"DOOR.SYS graphics", BoardDropFormat::kDoorSys, Replace(DoorSys(false), 20, "XX"),
       "line 20: the graphics (GR, NG, 7E or RIP): expected GR/NG/7E/RIP"},
      {"DOOR.SYS no name", BoardDropFormat::kDoorSys, Replace(DoorSys(false), 10, " "),
       "line 10: the caller's name is empty"},
      {"DORINFO rate", BoardDropFormat::kDorInfo, Replace(kDorInfo, 5, "fast"), "line 5: the rate"},
      {"DORINFO minutes", BoardDropFormat::kDorInfo, Replace(kDorInfo, 12, "20.5"),
       "line 12: the minutes left"},
      {"CHAIN.TXT seconds", BoardDropFormat::kChainTxt, Chain("soon"), "line 16: the seconds left"},
      {"CHAIN.TXT ANSI flag", BoardDropFormat::kChainTxt, Replace(Chain("60"), 14, "2"),
       "line 14: the ANSI flag"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    BoardDropFile f;
    std::string error;
    EXPECT_FALSE(ParseBoardDropFile(c.format, c.text, &f, &error));
    // Compares the start of the message only, as the table holds no more than that.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// The format is chosen from the last part of the path alone, without opening the file, so none of
// these paths has to exist.
TEST(BoardDropFile, TheFormatComesFromTheNameCaseBlind) {
  struct Name {
    const char* path;
    // Empty when the name is that of no known drop file.
    std::optional<BoardDropFormat> format;
    int node;
  };
  // The character after DORINFO is the node: 1 to 9, then letters, so that A is 10 and B is 11. No
  // character means node 1, and 0 is no node. The name has to match as a whole, so a ".bak" behind
  // it is refused, and a path that ends in a slash has no name left to match.
  const Name cases[] = {
      {"/bbs/node3/DOOR32.SYS", BoardDropFormat::kDoor32Sys, 0},
      {"door32.sys", BoardDropFormat::kDoor32Sys, 0},
      {"Door.Sys", BoardDropFormat::kDoorSys, 0},
      {"dorinfo1.def", BoardDropFormat::kDorInfo, 1},
      {"DORINFO7.DEF", BoardDropFormat::kDorInfo, 7},
      {"DORINFOB.DEF", BoardDropFormat::kDorInfo, 11},
      {"DORINFO.DEF", BoardDropFormat::kDorInfo, 1},
      {"chain.txt", BoardDropFormat::kChainTxt, 0},
      {"DORINFO0.DEF", std::nullopt, 0},
      {"DOOR32.SYS.bak", std::nullopt, 0},
      {"ORVDOOR.1", std::nullopt, 0},
      {"/bbs/DOOR.SYS/", std::nullopt, 0},
  };
  for (const Name& c : cases) {
    SCOPED_TRACE(c.path);
    // Starts at a value no case expects, so the test also proves that the call writes the node
    // each time, with 0 where the name gives none or is refused.
    int node = -1;
    EXPECT_EQ(BoardDropFormatOf(c.path, &node), c.format);
    EXPECT_EQ(node, c.node);
  }
}

// The steps go in the order the reader can fail: the name, then opening the file, then its type,
// and last a file that is read.
TEST(BoardDropFile, ReadingRefusesWhatIsNoPlainFile) {
  test::TempDir dir;
  std::string error;
  BoardDropFile f;
  // NOTES.TXT does not exist either, yet the error lists the accepted names: the name is judged
  // before the file is looked for.
  EXPECT_FALSE(ReadBoardDropFile(dir / "NOTES.TXT", &f, &error));
  EXPECT_NE(error.find("DOOR32.SYS, DOOR.SYS, DORINFO<n>.DEF, CHAIN.TXT or BBSDEV.DRP"),
            std::string::npos);

  EXPECT_FALSE(ReadBoardDropFile(dir / "DOOR32.SYS", &f, &error));
  EXPECT_EQ(error, "No such file or directory");

  // A pipe with no writer would block a plain open for reading, so the reader must find out what
  // it has without waiting; otherwise this test would hang instead of failing.
  ASSERT_EQ(mkfifo((dir / "DOOR.SYS").c_str(), 0600), 0);
  EXPECT_FALSE(ReadBoardDropFile(dir / "DOOR.SYS", &f, &error));
  EXPECT_EQ(error, "not a plain file");

  // The text of a DORINFO file holds no node, so the 4 can only have come from the file's name.
  test::WriteFile(dir / "DORINFO4.DEF", kDorInfo);
  ASSERT_TRUE(ReadBoardDropFile(dir / "DORINFO4.DEF", &f, &error)) << error;
  EXPECT_EQ(f.node, 4);
}

// Fills the kit's record twice from the same facts, changed in between, to show both sides of each
// choice.
TEST(BoardDropFile, TheFactsFillTheKitsRecordCutToItsFields) {
  BoardDropFile f;
  // Ten characters longer than the record's user name field, which holds 30: the name must be cut,
  // not refused.
  f.user_name = std::string(40, 'H');
  f.real_name = "Ada Lovelace";
  f.location = "London";
  f.security = 50;
  f.seconds_left = 2700;
  f.ansi = true;
  f.node = 3;
  f.line.kind = BoardLine::Kind::kSocket;
  f.line.baud = 38400;
  DropFileRecord drop;
  // The time is passed in as text, so the result does not depend on the clock. The page length was
  // not set in the facts, and the record is expected to get 24 for it.
  FillDropRecord(f, "10:00:00", &drop);
  EXPECT_EQ(drop.UserName().View(), std::string(30, 'H'));
  EXPECT_EQ(drop.RealName().View(), "Ada Lovelace");
  EXPECT_EQ(drop.UserLocation().View(), "London");
  EXPECT_EQ(drop.SecurityLevel(), 50);
  EXPECT_EQ(drop.SecondsLeft(), 2700);
  EXPECT_EQ(drop.TimeLeftBase().View(), "10:00:00");
  EXPECT_EQ(drop.GraphicsMode().View(), "ANS");
  EXPECT_EQ(drop.DropNodeNumber(), 3);
  EXPECT_EQ(drop.PageLength(), 24);
  EXPECT_FALSE(drop.LocalSession());
  EXPECT_EQ(drop.BaudText().View(), "38400");

  // The record is filled again without being cleared, so each value must be overwritten. The rate
  // in the facts is still 38400, but a local line shows "Local" in its place.
  f.ansi = false;
  f.page_length = 40;
  f.line.kind = BoardLine::Kind::kLocal;
  FillDropRecord(f, "10:00:00", &drop);
  EXPECT_EQ(drop.GraphicsMode().View(), "ASC");
  EXPECT_EQ(drop.PageLength(), 40);
  EXPECT_TRUE(drop.LocalSession());
  EXPECT_EQ(drop.BaudText().View(), "Local");
}

}  // namespace
}  // namespace orv
