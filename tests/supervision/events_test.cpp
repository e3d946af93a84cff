/*
 * Checks how the next timed event is picked from a node's event file. Load writes the file and
 * runs the loader, which combines its lines with the clock and the last event run and stores its
 * choice in the session's NextEvent. One table of cases covers which line wins, another how the
 * words on a line become flags and an argument. When nothing qualifies, the record keeps its old
 * contents, so the fixture's "00:00" with flags 1 stands for no choice.
 */
#include "orvane/doorkit/supervision/events.h"

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "tests/supervision/kit_fixture.h"

namespace orv::test {
namespace {

class LoadNextEventTest : public KitFixture {
 protected:
  // The extension is the node number the fixture sets, 3. The clock and LastEvent must be in place
  // before this call, because the choice is made while loading.
  void Load(const std::string& events) {
    WriteFile(dir_ / "EVENTS.3", events);
    LoadNextEvent();
  }
  // A reference into the session, so it shows the result of the latest load.
  const EventRecord& Next() { return Session().NextEvent; }
};

// No file is not an error: the fixture's values survive and the session goes on.
TEST_F(LoadNextEventTest, MissingFileLeavesTheEvent) {
  LoadNextEvent();
  EXPECT_EQ(Next().time, "00:00");
  EXPECT_EQ(Next().flags, 1);
}

// A last_event of "xx:xx" equals no time in a file and so rules nothing out.
struct ChoiceCase {
  const char* name;
  const char* events;
  int hour, minute;
  const char* last_event;
  const char* expected_time;  // "00:00" when nothing was chosen
  const char* expected_argument;
};

class ChoiceTest : public LoadNextEventTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, ChoosesTheNearestEventAhead) {
  const ChoiceCase& c = GetParam();
  // The ten seconds check that only hours and minutes count: an event at the current minute is
  // neither ahead nor still to come today.
  SetClock(c.hour, c.minute, 10);
  Session().LastEvent.SetTime(c.last_event);
  Load(c.events);
  EXPECT_EQ(Next().time, c.expected_time);
  EXPECT_EQ(Next().argument, c.expected_argument);
}

// The distance ahead wraps at midnight. At 23:50 an event at 00:30 is 40 minutes away and one at
// 22:00 is 1330, so 00:30 wins; at 12:00 an event at 11:00 is 23 hours away but still chosen when
// alone. On equal distance the later line replaces the earlier one. In the end mark case the
// literal is split after \x1A, since a hex escape would otherwise swallow the digits of the time
// that follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"SameTimeLaterLineWins", "13:00 BEEP 1\r\n13:00 BEEP 2\r\n", 12, 0, "xx:xx",
                   "13:00", "2"},
        ChoiceCase{"NearestWins", "15:00 BEEP 1\r\n12:30 BEEP 2\r\n14:00 BEEP 3\r\n", 12, 0,
                   "xx:xx", "12:30", "2"},
        ChoiceCase{"CurrentMinuteNeverChosen", "12:00 BEEP 1\r\n12:05 BEEP 2\r\n", 12, 0, "xx:xx",
                   "12:05", "2"},
        ChoiceCase{"OnlyTheCurrentMinute", "12:00 BEEP 1\r\n", 12, 0, "xx:xx", "00:00", ""},
        ChoiceCase{"LastEventNeverChosen", "12:05 BEEP 1\r\n12:10 BEEP 2\r\n", 12, 1, "12:05",
                   "12:10", "2"},
        ChoiceCase{"WrapsPastMidnight", "22:00 BEEP 1\r\n23:50 BEEP 2\r\n00:30 BEEP 3\r\n", 23, 50,
                   "23:50", "00:30", "3"},
        ChoiceCase{"EarlierTodayIsTomorrow", "11:00 BEEP 1\r\n", 12, 0, "xx:xx", "11:00", "1"},
        ChoiceCase{"CommentsAndBlanksSkipped", ";12:01 BEEP 9\r\n\r\n   \r\n  12:20   BEEP   4\r\n",
                   12, 0, "xx:xx", "12:20", "4"},
        ChoiceCase{"BadTimesNeverChosen",
                   "25:00 BEEP 1\r\n12:60 BEEP 2\r\n1:00 BEEP 3\r\nab:cd BEEP 4\r\n"
                   "12:01x BEEP 5\r\n12-01 BEEP 6\r\n12:0 BEEP 7\r\n+1:00 BEEP 8\r\n",
                   12, 0, "xx:xx", "00:00", ""},
        ChoiceCase{"BadTimesDoNotHideGoodOnes", "99:99 BEEP 1\r\n13:00 BEEP 2\r\n24:00 BEEP 3\r\n",
                   12, 0, "xx:xx", "13:00", "2"},
        ChoiceCase{"LowerCaseKeywords", "12:30 beep 7\r\n", 12, 0, "xx:xx", "12:30", "7"},
        ChoiceCase{"EndOfFileMarkEndsTheFile",
                   "12:30 BEEP 1\r\n\x1A"
                   "12:10 BEEP 2\r\n",
                   12, 0, "xx:xx", "12:30", "1"},
        ChoiceCase{"LastLineWithoutEnd", "12:40 BEEP 1\r\n12:30 BEEP 2", 12, 0, "xx:xx", "12:30",
                   "2"},
        ChoiceCase{"UnixLineEnds", "12:40 BEEP 1\n12:30 BEEP 2\n", 12, 0, "xx:xx", "12:30", "2"}),
    [](const auto& p) { return std::string(p.param.name); });

// Flags are the whole expected byte. It starts from the fixture's value 1 and is changed by
// keyword after keyword.
struct KeywordCase {
  const char* name;
  const char* line;
  uint8_t flags;
  const char* argument;
};

class KeywordTest : public LoadNextEventTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(KeywordTest, LastKeywordDecidesTypeAndModesBuildUp) {
  // A known old argument tells the keywords that take one from those that leave it alone: ONHOOK
  // keeps "OLD", while BEEP without a count empties it.
  Session().NextEvent.SetArgument("OLD");
  Load(std::string(GetParam().line) + "\r\n");
  EXPECT_EQ(Next().time, "12:30");
  EXPECT_EQ(Next().flags, GetParam().flags);
  EXPECT_EQ(Next().argument, GetParam().argument);
}

// The low digit holds the type and is replaced by the last keyword, while higher bits can add up.
// RESET gives 0x11; a following OFFHOOK sets the type to 0, keeps 0x10 and adds 0x80, giving 0x90.
// In "TYPE RUN PROG" the word RUN serves twice: as the argument of TYPE and as a keyword that
// turns 0x26 into 0x17 without taking PROG.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordTest,
    ::testing::Values(KeywordCase{"Reset", "12:30 RESET", 0x11, "OLD"},
                      KeywordCase{"ResetOffhook", "12:30 RESET OFFHOOK", 0x90, "OLD"},
                      KeywordCase{"Onhook", "12:30 ONHOOK", 0x40, "OLD"},
                      KeywordCase{"Logoff", "12:30 LOGOFF", 0x29, "OLD"},
                      KeywordCase{"Type", "12:30 TYPE NEWS", 0x26, "NEWS"},
                      KeywordCase{"RunClearsPresent", "12:30 TYPE RUN PROG", 0x17, "RUN"},
                      KeywordCase{"RunDoor", "12:30 RUNDOOR TW2002", 0x23, "TW2002"},
                      KeywordCase{"CdPlay", "12:30 CDPLAY 4", 0x04, "4"},
                      KeywordCase{"CdStop", "12:30 CDSTOP", 0x05, "OLD"},
                      KeywordCase{"BeepWithoutCount", "12:30 BEEP", 0x08, ""},
                      KeywordCase{"NoKeywordKeepsFlagsAndArgument", "12:30 NOTHING HERE", 0x01,
                                  "OLD"},
                      KeywordCase{"ArgumentCutTo30", "12:30 TYPE 123456789012345678901234567890XYZ",
                                  0x26, "123456789012345678901234567890"}),
    [](const auto& p) { return std::string(p.param.name); });

// A valid time alone is not an event; at least one word must follow before the record is touched.
TEST_F(LoadNextEventTest, TimeWithoutWordsChangesNothing) {
  Load("12:30\r\n");
  EXPECT_EQ(Next().time, "00:00");
  EXPECT_EQ(Next().flags, 1);
}

TEST_F(LoadNextEventTest, JunkLongLinesAndNoLineEndsAreNeverDue) {
  std::string junk;
  for (int i = 0; i < 200000; ++i) {
    // 131 is odd, so the formula runs through all 256 byte values before it repeats.
    char c = static_cast<char>((i * 131 + 7) % 256);
    // Line ends and the end mark would cut the lines or the file short, and a colon could form a
    // time, so these four are replaced.
    if (c == '\r' || c == '\n' || c == 0x1A || c == ':') c = 'x';
    junk += c;
    if (i % 50000 == 49999) junk += "\r\n";
  }
  Load(junk);
  EXPECT_EQ(Next().time, "00:00");
  // The good line must be found behind four lines of 50,000 bytes and survive the junk after it.
  Load(junk + "\r\n12:45 BEEP 2\r\n" + junk);
  EXPECT_EQ(Next().time, "12:45");
  EXPECT_EQ(Next().argument, "2");
}

}  // namespace
}  // namespace orv::test
