// The caller's facts beyond the kit's own drop file (emulation, screen, names
// of the board and sysop, the caller's number, transfer figures), read from
// each format where it carries them; a CHAIN.TXT built from its 30-line table.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "orvane/doorkit/core/board_drop_file.h"

namespace orv {
namespace {

using Emulation = BoardDropFile::Emulation;

// A file of `count` lines, CR LF ended, as a board writes it: the lines in
// `fields`, the rest "0".
std::string Written(int count, const std::map<int, std::string>& fields) {
  // The count decides the length: fields beyond it are left out, so the same table also makes a
  // file that is cut short.
  std::string text;
  for (int line = 1; line <= count; ++line) {
    const auto it = fields.find(line);
    // A line not in the table becomes "0", not an empty line, so a test only has to list the lines
    // it is about.
    text += (it != fields.end() ? it->second : "0") + "\r\n";
  }
  return text;
}

// CHAIN.TXT line by line from the table of the formats.
std::map<int, std::string> ChainFields() {
  return {{1, "42"},
          {2, "kimt"},
          {3, "Kim Tran"},
          {4, ""},
          {5, "36"},
          {6, "F"},
          {7, "12.50"},
          {8, "12/21/26"},
          {9, "132"},
          {10, "43"},
          {11, "20"},
          {12, "0"},
          {13, "0"},
          {14, "1"},
          {15, "1"},
          {16, "   3600.00"},
          {17, "C:\\BBS\\GFILES"},
          {18, "C:\\BBS\\DATA"},
          {19, "bbs.log"},
          {20, "38400"},
          {21, "2"},
          {22, "Lakeside BBS"},
          {23, "Marla Keynes"},
          {24, "43200"},
          {25, "0"},
          {26, "480"},
          {27, "12"},
          {28, "1320"},
          {29, "30"},
          {30, "8N1"}};
}

TEST(DropFileFacts, ChainTxtOfThirtyLinesAsABoardWritesIt) {
  BoardDropFile f;
  std::string error;
  ASSERT_TRUE(ParseChainTxt(Written(30, ChainFields()), &f, &error)) << error;
  EXPECT_EQ(f.user_key, "42");
  EXPECT_EQ(f.user_name, "kimt");
  EXPECT_EQ(f.real_name, "Kim Tran");
  EXPECT_EQ(f.screen_columns, 132);
  EXPECT_EQ(f.screen_rows, 43);
  // One less than the 43 rows of the screen.
  EXPECT_EQ(f.page_length, 42);
  EXPECT_EQ(f.security, 20);
  EXPECT_EQ(f.seconds_left, 3600);
  EXPECT_TRUE(f.ansi);
  EXPECT_EQ(f.emulation, Emulation::kAnsi);
  EXPECT_EQ(f.line.kind, BoardLine::Kind::kSerial);
  EXPECT_EQ(f.line.baud, 38400);
  EXPECT_EQ(f.line.com_port, 2);
  EXPECT_EQ(f.board_name, "Lakeside BBS");
  EXPECT_EQ(f.sysop_name, "Marla Keynes");
  EXPECT_EQ(f.upload_k, 480);
  EXPECT_EQ(f.uploads, 12);
  EXPECT_EQ(f.download_k, 1320);
  EXPECT_EQ(f.downloads, 30);
}

// Two kinds of line are told apart: a bad rate or port stops the read with an error, while a bad
// figure or board name only leaves its own field at 0 or empty.
TEST(DropFileFacts, ChainTxtLinesTheDoorNeedsAreRefusedTheRestAreZero) {
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    const char* error;  // empty: read, the figures below
    // Compared only when the file is read; the refused cases hold 0 here as a filler.
    int columns, upload_k;
    const char* board;
  };
  const Case cases[] = {
      {"a local session: KB at 20, port 0",
       {{15, "0"}, {20, "KB"}, {21, "0"}},
       "",
       132,
       480,
       "Lakeside BBS"},
      {"a rate that is no number", {{20, "fast"}}, "line 20: the baud rate", 0, 0, ""},
      {"a port that is no port", {{21, "9"}}, "line 21: the comm port", 0, 0, ""},
      {"the board's name in line 22 is no port", {{22, "COM"}}, "", 132, 480, "COM"},
      {"garbage figures are 0", {{9, "wide"}, {26, "lots"}}, "", 0, 0, "Lakeside BBS"},
      {"a control byte in the board's name", {{22, "Lake\x1b[2J"}}, "", 132, 480, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ChainFields returns a new map each time, so the changes of one case do not reach the next.
    std::map<int, std::string> fields = ChainFields();
    for (const auto& [line, value] : c.changes) fields[line] = value;
    BoardDropFile f;
    std::string error;
    const bool read = ParseChainTxt(Written(30, fields), &f, &error);
    if (*c.error != '\0') {
      EXPECT_FALSE(read);
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      continue;
    }
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(f.screen_columns, c.columns);
    EXPECT_EQ(f.upload_k, c.upload_k);
    EXPECT_EQ(f.board_name, c.board);
  }
  // The door needs the lines up to the comm port; the rest may be missing.
  BoardDropFile f;
  std::string error;
  // With 21 lines the file ends at the comm port, the last one the door needs. With 20 that line
  // is gone, and the error names it as missing.
  EXPECT_TRUE(ParseChainTxt(Written(21, ChainFields()), &f, &error)) << error;
  EXPECT_EQ(f.board_name, "");
  EXPECT_FALSE(ParseChainTxt(Written(20, ChainFields()), &f, &error));
  EXPECT_EQ(error.rfind("line 21: missing", 0), 0u) << error;
}

TEST(DropFileFacts, Door32SysEmulationAndRecordNumber) {
  const std::string door32 = Written(11, {{1, "2"},
                                          {2, "5"},
                                          {3, "38400"},
                                          {4, "Lakeside BBS 2.1"},
                                          {5, "42"},
                                          {6, "Kim Tran"},
                                          {7, "kimt"},
                                          {8, "20"},
                                          {9, "45"},
                                          {11, "1"}});
  // The fifth value, 4, is accepted as well and is treated as ANSI.
  const std::pair<const char*, Emulation> cases[] = {{"0", Emulation::kAscii},
                                                     {"1", Emulation::kAnsi},
                                                     {"2", Emulation::kAvatar},
                                                     {"3", Emulation::kRip},
                                                     {"4", Emulation::kAnsi}};
  for (const auto& [line10, emulation] : cases) {
    SCOPED_TRACE(line10);
    std::string text = door32;
    const size_t at = text.find("\r\n0\r\n1\r\n");  // lines 10 and 11
    text.replace(at + 2, 1, line10);
    BoardDropFile f;
    std::string error;
    ASSERT_TRUE(ParseDoor32Sys(text, &f, &error)) << error;
    EXPECT_EQ(f.emulation, emulation);
    EXPECT_EQ(f.user_key, "42");
    EXPECT_EQ(f.board_name, "") << "line 4 is the software, not the board's name";
  }
}

std::map<int, std::string> DoorSysFields() {
  return {{1, "COM1:"},         {2, "38400"},         {4, "1"},        {10, "KIM TRAN"},
          {11, "ST. PAUL, MN"}, {12, "651-555-0100"}, {14, "HUNTER2"}, {15, "20"},
          {16, "117"},          {18, "2400"},         {19, "40"},      {20, "GR"},
          {21, "24"},           {26, "42"},           {28, "12"},      {29, "30"},
          {35, "Marla Keynes"}, {36, "kimt"},         {48, "480"},     {49, "1320"}};
}

// Three passes over one table: the long form with its figures, each word for the graphics, and the
// short form with garbage in two of its figures.
TEST(DropFileFacts, DoorSysCallerRecordAndGraphics) {
  BoardDropFile f;
  std::string error;
  ASSERT_TRUE(ParseDoorSys(Written(52, DoorSysFields()), &f, &error)) << error;
  EXPECT_EQ(f.phone, "651-555-0100");
  EXPECT_EQ(f.calls, 117);
  EXPECT_EQ(f.emulation, Emulation::kAnsi);
  EXPECT_EQ(f.screen_rows, 24);
  EXPECT_EQ(f.user_key, "42");
  EXPECT_EQ(f.uploads, 12);
  EXPECT_EQ(f.downloads, 30);
  EXPECT_EQ(f.sysop_name, "Marla Keynes");
  EXPECT_EQ(f.upload_k, 480);
  EXPECT_EQ(f.download_k, 1320);

  // "7E" counts as plain text like "NG"; of the four words, only "GR" and "RIP" give more than
  // that.
  const std::pair<const char*, Emulation> graphics[] = {{"GR", Emulation::kAnsi},
                                                        {"NG", Emulation::kAscii},
                                                        {"7E", Emulation::kAscii},
                                                        {"RIP", Emulation::kRip}};
  for (const auto& [line20, emulation] : graphics) {
    SCOPED_TRACE(line20);
    std::map<int, std::string> fields = DoorSysFields();
    fields[20] = line20;
    ASSERT_TRUE(ParseDoorSys(Written(52, fields), &f, &error)) << error;
    EXPECT_EQ(f.emulation, emulation);
  }

  // The short form has none of the long one's figures; garbage there is 0.
  std::map<int, std::string> fields = DoorSysFields();
  fields[16] = "many";
  fields[28] = "-";
  ASSERT_TRUE(ParseDoorSys(Written(31, fields), &f, &error)) << error;
  EXPECT_EQ(f.calls, 0);
  EXPECT_EQ(f.uploads, 0);
  EXPECT_EQ(f.downloads, 30);
  EXPECT_EQ(f.sysop_name, "");
  EXPECT_EQ(f.upload_k, 0);
  for (const std::string* text : {&f.phone, &f.sysop_name, &f.user_key, &f.board_name}) {
    EXPECT_EQ(text->find("HUNTER2"), std::string::npos);
  }
}

TEST(DropFileFacts, DorInfoBoardSysopAndGraphics) {
  // Both 1 and 2 mean ANSI here, and 3 is RIP, as it is in a DOOR32.SYS.
  const std::pair<const char*, Emulation> cases[] = {{"0", Emulation::kAscii},
                                                     {"1", Emulation::kAnsi},
                                                     {"2", Emulation::kAnsi},
                                                     {"3", Emulation::kRip}};
  for (const auto& [line10, emulation] : cases) {
    SCOPED_TRACE(line10);
    BoardDropFile f;
    std::string error;
    ASSERT_TRUE(ParseDorInfo(Written(13, {{1, "LAKESIDE BBS"},
                                          {2, "MARLA"},
                                          {3, "KEYNES"},
                                          {4, "COM1"},
                                          {5, "38400 BAUD,N,8,1"},
                                          {7, "KIM"},
                                          {8, "TRAN"},
                                          {9, "ST. PAUL, MN"},
                                          {10, line10},
                                          {11, "20"},
                                          {12, "35"}}),
                             &f, &error))
        << error;
    EXPECT_EQ(f.emulation, emulation);
    EXPECT_EQ(f.board_name, "LAKESIDE BBS");
    EXPECT_EQ(f.sysop_name, "MARLA KEYNES");
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A board with one name field writes the handle twice; a real last name stays.
TEST(DropFileFacts, DorInfoNameWrittenTwiceIsOneName) {
  // The two names are compared whole and without regard to case, and the spelling of the first is
  // kept: "kimt" and "KimT" give "kimt". "KIM" and "KIMBERLY" only begin alike, so both stay. An
  // empty last name leaves no blank at the end.
  const struct {
    const char* first;
    const char* last;
    const char* name;
  } cases[] = {{"KIMT", "KIMT", "KIMT"},
               {"kimt", "KimT", "kimt"},
               {"KIM", "TRAN", "KIM TRAN"},
               {"KIM", "", "KIM"},
               {"KIM", "KIMBERLY", "KIM KIMBERLY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoardDropFile f;
    std::string error;
    ASSERT_TRUE(ParseDorInfo(Written(13, {{1, "BOARD"},
                                          {4, "COM1"},
                                          {5, "57600"},
                                          {7, c.first},
                                          {8, c.last},
                                          {9, "HERE"},
                                          {10, "1"},
                                          {11, "20"},
                                          {12, "35"}}),
                             &f, &error))
        << error;
    EXPECT_EQ(f.user_name, c.name);
  }
}

}  // namespace
}  // namespace orv
