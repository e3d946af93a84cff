/*
 * Checks the call listing's text, from single columns up to whole rows, against exact strings and
 * a fixed width of 79 columns. The first tests give one formatter at a time hand-picked values;
 * the later ones fill a LastCallerRecord and put it through RowPieces or BuildRow, which brings in
 * the order, padding and colours of the joined pieces. Small helpers turn records and pieces into
 * plain strings to compare. The tests share no state, so they can run in any order.
 */
#include "lastcall/listing_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// The columns a row takes on screen: colour codes take none.
size_t Visible(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '@' && i + 1 < s.size() && s[i + 1] == 'X') {
      // With the loop's own step this passes four characters, the "@X" and its two digits, so
      // "@X0E*@X07" counts as 1. Codes of another form, such as "@CLS@", are counted as text.
      i += 3;
    } else {
      ++n;
    }
  }
  return n;
}

// A rate below 1000, or a text that is no number, shows as local. Leading blanks are accepted but
// a trailing one is not, and a rate over four characters widens the column instead of being cut.
TEST(RateTextTest, Table) {
  struct Case {
    const char* baud;
    const char* shown;
  } cases[] = {
      {"", "Locl"},
      {"Local", "Locl"},
      {"999", "Locl"},
      {"0", "Locl"},
      {"1000", " 1.0"},
      {"2400", " 2.4"},
      {"9600", " 9.6"},
      {"14400", "14.4"},
      {"28800", "28.8"},
      {"115200", "115.2"},
      {"  9600", " 9.6"},
      {"9600 ", "Locl"},
      {"-999", "Locl"},
      {"-9600", "-9.6"},
      {"2147483647", "2147483.6"},
      {"99999999999", "Locl"},  // beyond 32 bits: no number
  };
  for (const Case& c : cases) EXPECT_EQ(RateText(c.baud).Str(), c.shown) << '"' << c.baud << '"';
}

TEST(NodeColumnTest, ShowsFirstDigitOnly) {
  EXPECT_EQ(NodeColumn(1).Str(), "1");
  EXPECT_EQ(NodeColumn(10).Str(), "1");
  EXPECT_EQ(NodeColumn(12).Str(), "1");
  EXPECT_EQ(NodeColumn(225).Str(), "2");
  EXPECT_EQ(NodeColumn(0).Str(), "0");
}

TEST(MarkerTextTest, StarOnlyForOne) {
  ListColors colors = DefaultListColors();
  colors.Set(9, "@X0E");
  EXPECT_EQ(MarkerText(1, colors).Str(), "@X0E*@X07");
  // 0x10001 has 1 in its low 16 bits, so it would bring a star if the value were narrowed before
  // the comparison.
  for (int32_t v : {0, 2, -1, 0x10001}) EXPECT_EQ(MarkerText(v, colors).Str(), " ") << v;
}

// The table below fills this by position, so moving a field changes what its rows mean without a
// compile error. An empty {} gives all false and zero counts.
struct Flags {
  bool w, r, chat_sysop, wanted_chat, up, down, h, lost;
  int16_t up_count, down_count;
};

// Flags and counts are set independently, which lets a case hold pairs that disagree, such as an
// upload flag with a count of 0.
LastCallerRecord WithFlags(const Flags& f) {
  LastCallerRecord r;
  r.SetFlagW(f.w);
  r.SetReadMsgs(f.r);
  r.SetChatSysop(f.chat_sysop);
  r.SetWantedChat(f.wanted_chat);
  r.SetUploaded(f.up);
  r.SetDownloaded(f.down);
  r.SetFlagH(f.h);
  r.SetLostCarrier(f.lost);
  r.SetUploadCount(f.up_count);
  r.SetDownloadCount(f.down_count);
  return r;
}

std::string Joined(const std::array<Text, 6>& letters) {
  std::string s;
  for (const Text& t : letters) s += t.Str();
  return s;
}

TEST(ActionLettersTest, Table) {
  struct Case {
    Flags flags;
    const char* letters;
  } cases[] = {
      {{}, "------"},
      {{true, true, true, true, true, true, true, true, 1, 1}, "WRCUDH"},
      {{false, false, false, true, false, false, false, true, 0, 0}, "--c--L"},
      // Chat with the sysop wins over the wish; H wins over lost carrier.
      {{false, false, true, true, false, false, true, true, 0, 0}, "--C--H"},
      // Transfers flagged but counted 0 or less: they failed.
      {{false, false, false, false, true, true, false, false, 0, -3}, "---ud-"},
      // Counts without the flags show nothing.
      {{false, false, false, false, false, false, false, false, 5, 5}, "------"},
  };
  // The six places are W, R, chat, upload, download and the ending. A transfer needs its flag to
  // show at all, then its count picks the case: above 0 a capital, otherwise a small letter.
  for (const Case& c : cases) EXPECT_EQ(Joined(ActionLetters(WithFlags(c.flags))), c.letters);
}

TEST(ActionLettersTest, AnyNonZeroByteIsSet) {
  LastCallerRecord r;
  // Written as raw bytes because the setters take a bool and could not store these values; a
  // reader that compared with 1 would miss both flags.
  r.Data()[LastCallerRecord::kFlagW.offset] = 0x80;
  r.Data()[LastCallerRecord::kFlagH.offset] = 0xFF;
  EXPECT_EQ(Joined(ActionLetters(r)), "W----H");
}

// A negative online length means it is worked out from the two clock times, with a day added when
// logout is earlier: 23:50 to 00:10 is 10 - 1430 + 1440 = 20 minutes. From 0 up the stored seconds
// count and spare seconds are dropped, so 3599 gives 0:59.
TEST(DurationTest, FromTimesWhenNegative) {
  struct Case {
    int32_t online;
    const char* login;
    const char* logout;
    const char* shown;
  } cases[] = {
      {-1, "23:50", "00:10", "0:20"},  // across midnight
      {-1, "10:00", "10:30", "0:30"},
      {-1, "10:00", "10:00", "0:00"},  // equal times: nothing, not a day
      {-5, "08:15:00", "11:20:00", "3:05"},
      {-1, "9:00", "10:00", "10:00"},  // "9:" is no number: hour 0
      {-1, "", "", "0:00"},            // no digits at all
      {-1, "ab:cd", "xx:yy", "0:00"},
      {0, "10:00", "11:00", "0:00"},  // 0 is a real length
      {3599, "", "", "0:59"},
      {3600, "", "", "1:00"},
      {36000, "", "", "10:00"},
      {2147483647, "", "", "596523:14"},  // huge: all digits of the hours
  };
  for (const Case& c : cases) {
    LastCallerRecord r;
    r.SetOnlineSeconds(c.online);
    r.SetLoginTime(c.login);
    r.SetLogoutTime(c.logout);
    EXPECT_EQ(DurationText(CallSeconds(r)).Str(), c.shown) << c.login << " " << c.logout;
  }
}

TEST(DurationTest, GarbageHoursStayTwoMinuteDigits) {
  LastCallerRecord r;
  r.SetOnlineSeconds(-1);
  r.SetLoginTime("30:30");
  r.SetLogoutTime("00:00");
  // The day is added only once, so an hour of 30 still leaves -390 minutes, shown as -6:30 with no
  // second sign on the minutes.
  EXPECT_EQ(CallSeconds(r), (0 - 1830 + 1440) * 60);
  EXPECT_EQ(DurationText(CallSeconds(r)).Str(), "-6:30");
}

// Up to 9999999 the column shows whole thousands; from 10000000 it shows the first two digits and
// "mb", so 123456789 reads 12mb.
TEST(ByteColumnTest, Table) {
  struct Case {
    int32_t bytes;
    const char* shown;
  } cases[] = {
      {0, "   0"},        {999, "   0"},       {1000, "   1"},     {9999999, "9999"},
      {10000000, "10mb"}, {123456789, "12mb"}, {99999999, "99mb"}, {2147483647, "21mb"},
      {-1000, "  -1"},    {-5000000, "-500"},  // cut to its 4 columns
  };
  for (const Case& c : cases) EXPECT_EQ(ByteColumn(c.bytes).Str(), c.shown) << c.bytes;
}

TEST(HeaderTest, TitleIs79CharactersEndingInVersion) {
  const Text title = ListTitleText();
  EXPECT_EQ(title.Length(), 79);
  EXPECT_TRUE(title.View().ends_with("Version 1 "));
  EXPECT_NE(title.View().find("ORVANE"), std::string_view::npos);
  const auto lines = HeaderLines(DefaultListColors());
  // Compared whole instead of measured, since Visible would count the five characters of "@CLS@"
  // as columns.
  EXPECT_EQ(lines[0].Str(), "@CLS@@X16" + title.Str() + "@X07");
  EXPECT_TRUE(lines[1].Empty());
  EXPECT_EQ(Visible(lines[2].Str()), 79u);
  EXPECT_EQ(lines[3].Str(), "@X01" + std::string(79, '-') + "@X07");
}

// Values picked to meet the limits of the row: node 12 keeps one digit, the name is cut to 16
// characters and the place to 22, and -1 seconds makes the length come from the times. Changing
// one changes the expected strings in several tests.
LastCallerRecord SampleCall() {
  LastCallerRecord r;
  r.SetNode(12);
  r.SetUserName("A Caller With A Long Name");
  r.SetLocation("Somewhere Far Away In The Hills");
  r.SetLoginTime("23:50:12");
  r.SetLogoutTime("00:10");
  r.SetBaudText("14400");
  r.SetStarValue(1);
  r.SetReadMsgs(true);
  r.SetWantedChat(true);
  r.SetDownloaded(true);
  r.SetDownloadCount(2);
  r.SetLostCarrier(true);
  r.SetOnlineSeconds(-1);
  r.SetUploadBytes(9999999);
  r.SetDownloadBytes(123456789);
  return r;
}

// RowPieces leaves out the row's end, so it is added here to give the full line.
std::string Concat(const std::vector<RowPiece>& pieces) {
  std::string s;
  for (const RowPiece& p : pieces) s += p.text.Str();
  return s + RowEnd();
}

TEST(RowPiecesTest, WholeRowWithDefaultColours) {
  EXPECT_EQ(Concat(RowPieces(SampleCall(), DefaultListColors())),
            "@X02@X04"
            "14.4 "
            "@X04"
            "1"
            "@X03"
            "@X07*@X07"
            "@X02"
            "A Caller With A "
            " "
            "@X06"
            "Somewhere Far Away In "
            " "
            "@X01"
            "23:50:12"
            "@X05 ["
            "-Rc-DL"
            "] @X03"
            "0:20 @X07"
            "9999 "
            "12mb@X02"
            "@X07");
}

TEST(RowPiecesTest, EveryRowIs79ColumnsWide) {
  LastCallerRecord plain;  // all zero: local call, empty texts
  LastCallerRecord junk;
  // The bytes fall by one each step, so an '@' is never followed by 'X' and Visible counts no junk
  // as a colour code.
  for (int i = 0; i < LastCallerRecord::kSize; ++i) junk.Data()[i] = static_cast<uint8_t>(0xFF - i);
  // Set after the fill to replace a junk length, whose hours could be too wide for the column;
  // 12345 seconds shows as 3:25.
  junk.SetOnlineSeconds(12345);
  for (const LastCallerRecord& r : {plain, junk, SampleCall()}) {
    std::string row;
    for (const RowPiece& p : RowPieces(r, DefaultListColors())) row += p.text.Str();
    EXPECT_EQ(Visible(row), 79u) << row;
  }
}

TEST(RowPiecesTest, ColoursGoWhereTheirKeysSay) {
  ListColors colors;
  // Plain tags in place of real colour codes show in the joined row which key was used where: 1
  // opens the row, colours the name and comes back at the end.
  for (int n = 1; n <= ListColors::kCount; ++n) colors.Set(n, "<" + std::to_string(n) + ">");
  const std::string row = Concat(RowPieces(SampleCall(), colors));
  EXPECT_EQ(row.rfind("<1><2>14.4 <3>1<8><9>*@X07<1>A Caller", 0), 0u) << row;
  for (const char* part :
       {" <4>Somewhere", " <5>23:50:12", "<6> [", "] <8>", "0:20 <7>", "12mb<1>"})
    EXPECT_NE(row.find(part), std::string::npos) << part;
}

// The door builds every row into the same pieces: a row after a longer one
// keeps nothing of it.
TEST(RowPiecesTest, ARowBuiltOverAnotherKeepsNothingOfIt) {
  ListColors long_colors;
  // Three codes for each colour make the first row's pieces longer than those of the default row
  // built over them, so leftovers would show.
  for (int n = 1; n <= ListColors::kCount; ++n) long_colors.Set(n, "@X0F@X0F@X0F");
  LastCallerRecord plain;
  const RowColours long_colours(long_colors);
  const RowColours defaults(DefaultListColors());
  Row row;
  BuildRow(SampleCall(), long_colours, &row);
  BuildRow(plain, defaults, &row);
  Row fresh;
  BuildRow(plain, defaults, &fresh);
  ASSERT_EQ(row.count, fresh.count);
  for (size_t i = 0; i < static_cast<size_t>(fresh.count); ++i) {
    EXPECT_EQ(row.pieces[i].Source().Str(), fresh.pieces[i].Source().Str()) << i;
    EXPECT_EQ(row.from_record[i], fresh.from_record[i]) << i;
    ASSERT_EQ(row.pieces[i].Prepared(), fresh.pieces[i].Prepared()) << i;
    // CallerBytes is compared only for prepared pieces; the source text and the record mark are
    // checked for all of them.
    if (!fresh.pieces[i].Prepared()) continue;
    char got[CodedText::kMaxBytes], want[CodedText::kMaxBytes];
    const int n = row.pieces[i].CallerBytes(true, got);
    ASSERT_EQ(n, fresh.pieces[i].CallerBytes(true, want)) << i;
    EXPECT_EQ(std::string(got, static_cast<size_t>(n)), std::string(want, static_cast<size_t>(n)))
        << i;
  }
}

// A full row takes every piece; what is added past them goes nowhere and
// leaves the pieces as they were.
TEST(RowPiecesTest, PiecesPastTheLastAreDropped) {
  Row row;
  BuildRow(SampleCall(), RowColours(DefaultListColors()), &row);
  ASSERT_EQ(row.count, Row::kMaxPieces);  // the bound is the row's own size
  std::vector<std::string> before;
  for (const CodedText& p : row.pieces) before.push_back(p.Source().Str());
  // Add must still return something that can be appended to when the row is full, whichever kind
  // of piece is asked for.
  for (const bool record : {true, false, true}) row.Add(record).AppendText("@HANGUP@ extra");
  EXPECT_EQ(row.count, Row::kMaxPieces);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(row.pieces[i].Source().Str(), before[i]) << i;
  }
}

// The record's texts go out as they are; the colours and the rest of the row
// are the board's own and keep their codes.
TEST(RowPiecesTest, RecordTextsAreMarkedAsText) {
  LastCallerRecord r = SampleCall();
  r.SetUserName("@HANGUP@");
  r.SetLocation("@LASTDIR@");
  r.SetLoginTime("@CLS@");
  r.SetBaudText("@PAUSE@");
  std::vector<std::string> texts, codes;
  // Splits the pieces by their mark and keeps row order, so texts holds rate, name, place and
  // login time. "@PAUSE@" is no number, so the rate becomes "Locl" and the code never reaches the
  // row.
  for (const RowPiece& p : RowPieces(r, DefaultListColors()))
    (p.from_record ? texts : codes).push_back(p.text.Str());
  EXPECT_EQ(texts, (std::vector<std::string>{"Locl ", "@HANGUP@        ", "@LASTDIR@             ",
                                             "@CLS@   "}));
  for (const std::string& c : codes) {
    for (const char* code : {"@HANGUP@", "@LASTDIR@", "@CLS@", "@PAUSE@"})
      EXPECT_EQ(c.find(code), std::string::npos) << c;
  }
}

}  // namespace
}  // namespace orv
