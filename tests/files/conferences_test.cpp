/*
 * Checks the lookups that read a board's conference files: name and directory from CONFCFG.2, the
 * highest file area from CONFDATA.2 in a conference's directory, and the position from GRP.NFO.
 * The fixture points a fresh kit at a temporary directory, and the tests write their files there
 * before they call a lookup. A lookup that stops the program is caught as an exception, which
 * works only while the switch set in SetUp is on. The last test reaches the same lookups through @
 * codes.
 */
#include "orvane/doorkit/files/conferences.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/platform/dos/process.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_kit.h"

namespace orv {
namespace {

// A conference line by columns: number in 14-16, name in 20-39, then the
// directory as word 4.
std::string ConfLine(int number, const std::string& name, const std::string& dir) {
  char line[200];
  // The name is padded to 20 characters but not cut, so a name of 20 or more would run into the
  // directory with no space between.
  std::snprintf(line, sizeof line, "CONFERENCE   %-3d   %-20s%s", number, name.c_str(),
                dir.c_str());
  return line;
}

class ConferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartTestKit();
    Kit().NodeNumber = 2;
    Drop().SetDropNodeNumber(2);
    Drop().SetConferenceAccess("GRP");
    Config().SetSystemPath(Text(dir_.Path()));
    Config().SetConfAccessPath(Text(dir_.Path() + "\\"));
    SetTerminateThrowsForTests(true);
  }
  void TearDown() override {
    SetTerminateThrowsForTests(false);
    ResetKit();
  }
  void WriteConfig(const std::string& body) { test::WriteFile(dir_ / "CONFCFG.2", body); }
  // The run-time error's code, or -1 when the call did not stop.
  template <typename F>
  static int StopCode(F call) {
    try {
      call();
    } catch (const TerminateSignal& signal) {
      return signal.code;
    }
    return -1;
  }

  test::TempDir dir_;
};

TEST_F(ConferencesTest, ConferenceName) {
  // Underscores come back as spaces, while a real space ends the name. The blank line in the
  // fourth case ends the search, so 7 is not found behind it. In the sixth, x2 is no number and
  // must not pass for 0, or the answer would be Odd.
  struct Case {
    std::string body;
    uint8_t wanted;
    const char* want;
  } cases[] = {
      {ConfLine(1, "Main_Board_Area", "/x") + "\r\n", 1, "Main Board Area"},
      {ConfLine(4, "Two Words", "/x") + "\r\n", 4, "Two"},
      {"; comment\r\nSOMETHING ELSE 7\r\n" + ConfLine(7, "Seven", "/x") + "\r\n", 7, "Seven"},
      {ConfLine(1, "One", "/x") + "\r\n\r\n" + ConfLine(7, "Seven", "/x") + "\r\n", 7, ""},
      {ConfLine(1, "One", "/x") + "\r\n", 9, ""},
      {"CONFERENCE   x2    Odd\r\n" + ConfLine(0, "Zero", "/x") + "\r\n", 0, "Zero"},
      {"CONF\r\n", 1, ""},  // short lines read no columns beyond their end
  };
  for (const Case& c : cases) {
    WriteConfig(c.body);
    EXPECT_EQ(ConferenceName(c.wanted).Str(), c.want) << c.body;
  }
}

TEST_F(ConferencesTest, SystemPathWithTrailingBackslash) {
  Config().SetSystemPath(Text(dir_.Path() + "\\"));
  WriteConfig(ConfLine(3, "Three", "/x") + "\r\n");
  EXPECT_EQ(ConferenceName(3).Str(), "Three");
}

TEST_F(ConferencesTest, MissingFilesStopOrAnswerEmpty) {
  EXPECT_EQ(StopCode([] { ConferenceName(1); }), kDosFileNotFound);
  EXPECT_EQ(StopCode([] { ConferencePosition(1); }), kDosFileNotFound);
  EXPECT_EQ(StopCode([] { LastFileArea(1); }), kDosFileNotFound);  // no directory either
  EXPECT_EQ(ConferenceDirectory(1).Str(), "");
}

TEST_F(ConferencesTest, DirectoryAndLastFileArea) {
  const std::string conf_dir = dir_ / "conf5";
  WriteConfig("; header\r\n" + ConfLine(1, "One", dir_ / "conf1") + "\r\n" +
              ConfLine(5, "Five", conf_dir) + "\r\n");
  EXPECT_EQ(ConferenceDirectory(5).Str(), conf_dir);
  EXPECT_EQ(ConferenceDirectory(6).Str(), "");

  ASSERT_EQ(std::system(("mkdir -p " + conf_dir + " " + (dir_ / "conf1")).c_str()), 0);
  // The highest number wins, not the last line: 3, 7, 5 gives 7. Unlike in CONFCFG.2, a blank line
  // does not end the scan. Numbers outside a byte are passed over; wrapped to a byte, 300 would be
  // 44 and -3 would be 253, both above the wanted 12.
  struct Case {
    std::string body;
    int want;
  } cases[] = {
      {"CONF_FILEPATH 3 a\r\nconf_filepath 7 b\r\nCONF_FILEPATH 5 c\r\n", 7},
      {"; CONF_FILEPATH 99\r\nCONF_FILEPATH 2\r\n\r\nCONF_FILEPATH 4\r\n", 4},  // blank lines too
      {"CONF_MSGPATH 9\r\n", 0},
      {"CONF_FILEPATH 300\r\nCONF_FILEPATH -3\r\nCONF_FILEPATH 12\r\n", 12},
  };
  for (const Case& c : cases) {
    test::WriteFile(conf_dir + "/CONFDATA.2", c.body);
    EXPECT_EQ(LastFileArea(5), c.want) << c.body;
  }
  EXPECT_EQ(StopCode([] { LastFileArea(1); }), kDosFileNotFound);  // no CONFDATA there
}

TEST_F(ConferencesTest, ConferencePosition) {
  test::WriteFile(dir_ / "GRP.NFO",
                  "CONFERENCE 5\r\nconference 0\r\nNOTE 3\r\nCONFERENCE 2\r\n\r\nCONFERENCE 9\r\n");
  // Counting starts at 1 with the first CONFERENCE line. Conference 0 is position 0 and its line
  // takes no number, nor does NOTE, so 2 comes second. The blank line ends the list, which leaves
  // 9 as unknown as 4.
  struct Case {
    uint8_t conference;
    int want;
  } cases[] = {{0, 0}, {5, 1}, {2, 2}, {9, -1}, {4, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(ConferencePosition(c.conference), c.want) << int(c.conference);
}

TEST_F(ConferencesTest, ConferenceCodes) {
  const std::string conf_dir = dir_ / "c";
  WriteConfig(ConfLine(2, "Second_One", conf_dir) + "\r\n");
  ASSERT_EQ(std::system(("mkdir -p " + conf_dir).c_str()), 0);
  test::WriteFile(conf_dir + "/CONFDATA.2", "CONF_FILEPATH 6\r\n");
  test::WriteFile(dir_ / "GRP.NFO", "CONFERENCE 8\r\nCONFERENCE 2\r\n");
  Drop().SetConferenceNumber(0x10002);  // the lookups use the low byte

  struct Case {
    bool as_position;
    const char* input;
    const char* want;
  } cases[] = {
      {false, "@CONFNAME@", "Second One"},
      {false, "@LASTDIR@", "6"},
      {false, "@CONFNUM@", "2"},
      {true, "@CONFNUM@", "2"},
  };
  for (const Case& c : cases) {
    Config().SetConfNumberAsPosition(c.as_position);
    Pieces p;
    ExpandCodes(c.input, &p, true);
    EXPECT_EQ(p[0].Str(), c.want) << c.input;
  }
  // Conference 2 is also second in GRP.NFO, so the cases above cannot tell number from position.
  // Conference 8 stands first there, and the answer 1 shows that the position was used.
  Drop().SetConferenceNumber(8);
  Config().SetConfNumberAsPosition(true);
  Pieces p;
  ExpandCodes("@CONFNUM@", &p, true);
  EXPECT_EQ(p[0].Str(), "1");
}

}  // namespace
}  // namespace orv
