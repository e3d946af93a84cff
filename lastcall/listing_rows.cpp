/*
 * Turns one call record into the columns of a listing row, and supplies the title and header lines
 * above the rows. The Append helpers write a column at the end of a text; the public column
 * functions and BuildRow share most of them, so both give the same characters. BuildRow fills a
 * Row with eleven pieces, keeping record texts apart from the board's colour codes, and RowPieces
 * copies those pieces out as plain texts.
 */
#include "lastcall/listing_rows.h"

#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace orv {

Text ListTitleText() {
  //      0        1         2         3         4         5         6         7
  //      1234567890123456789012345678901234567890123456789012345678901234567890123456789
  return " ORVANE Last Callers - the latest calls of this ORVANE board system  Version 1 ";
}

std::array<Text, 4> HeaderLines(const ListColors& c) {
  // The heads stand over the widths BuildRow writes: rate 5, node 1, marker 1, name 16 and a
  // blank, location 22 and a blank, time 8, actions 10, length 4 and a blank, then two byte
  // columns of 4 with a blank between. That makes 79, as wide as the title and the dashes, so a
  // changed width has to be changed here too.
  return {
      Text("@CLS@") + c(10) + ListTitleText() + "@X07",
      Text(),
      c(11) + "Baud N Name             Group / Location       On-Time  Actions  H:MM Up-K Dn-K@X07",
      c(12) + Text(79, '-') + "@X07",
  };
}

namespace {

// The rate text of RateText, appended.
void AppendRateText(Text* out, const Text& baud) {
  int32_t b = 0;
  if (!TryTextToLong(baud, &b)) b = 0;
  const int32_t thousands = b / 1000;
  if (thousands == 0) {
    out->Append(std::string_view("Locl"));
    return;
  }
  // The rest is cut off, not rounded: 14400 gives 14 and 4, shown as "14.4".
  int32_t hundreds = (b % 1000) / 100;
  if (hundreds < 0) hundreds = -hundreds;  // a negative rate keeps one digit
  AppendLongText(out, thousands, 2);
  out->Append('.');
  AppendLongText(out, hundreds, 0);
}

// A number right-aligned in `width` columns and cut to them.
void AppendNumberColumn(Text* out, int32_t value, int width) {
  // Remembers where this column begins, so the fitting below leaves alone what the text already
  // holds.
  const int start = out->Length();
  AppendLongText(out, value, width);
  PadCutFrom(out, start, width);
}

void AppendMarkerText(Text* out, int32_t star_value, const ListColors& c) {
  if (star_value == 1) {
    out->Append(c(9));
    out->Append(std::string_view("*@X07"));
  } else {
    out->Append(' ');
  }
}

void AppendDurationText(Text* out, int32_t s) {
  // Only times of garbage make s negative; the minutes still show as two digits.
  int32_t minutes = (s % 3600) / 60;
  if (minutes < 0) minutes = -minutes;
  // Seconds are dropped: 3725 gives 1 hour and 125 / 60 = 2 minutes, "1:02". From ten hours on the
  // column grows by one character.
  AppendLongText(out, s / 3600, 1);
  out->Append(':');
  AppendTwoDigits(out, static_cast<uint16_t>(minutes));
}

void AppendByteColumn(Text* out, int32_t bytes) {
  // The limit is where kilobytes would need a fifth digit: 9,999,999 gives 9999, but 10,000,000
  // would give 10000 and shows as "10mb" instead.
  if (bytes >= 10000000) {
    AppendNumberColumn(out, bytes / 1000000, 2);
    out->Append(std::string_view("mb"));
  } else {
    AppendNumberColumn(out, bytes / 1000, 4);
  }
}

// The six action letters as characters, so a row copies no text for them.
std::array<char, 6> ActionChars(const LastCallerRecord& r) {
  // The first flag that is set wins, so a chat held hides one only wanted. For transfers a small
  // letter means the flag is set but the count is not above zero.
  const char chat = r.ChatSysop() ? 'C' : r.WantedChat() ? 'c' : '-';
  const char up = !r.Uploaded() ? '-' : r.UploadCount() > 0 ? 'U' : 'u';
  const char down = !r.Downloaded() ? '-' : r.DownloadCount() > 0 ? 'D' : 'd';
  const char end = r.FlagH() ? 'H' : r.LostCarrier() ? 'L' : '-';
  return {r.FlagW() ? 'W' : '-', r.ReadMsgs() ? 'R' : '-', chat, up, down, end};
}

// Minutes since midnight of an "HH:MM" text; a part that is no number reads 0.
int32_t ClockMinutes(const Text& time) {
  return int32_t{TextToInt(time.Sub(0, 2))} * 60 + TextToInt(time.Sub(3, 2));
}

}  // namespace

Text RateText(const Text& baud) {
  Text t;
  AppendRateText(&t, baud);
  return t;
}

Text NodeColumn(uint8_t node) {
  Text t;
  AppendNumberColumn(&t, node, 1);
  return t;
}

Text MarkerText(int32_t star_value, const ListColors& c) {
  Text t;
  AppendMarkerText(&t, star_value, c);
  return t;
}

std::array<Text, 6> ActionLetters(const LastCallerRecord& r) {
  std::array<Text, 6> letters;
  const std::array<char, 6> chars = ActionChars(r);
  for (size_t i = 0; i < letters.size(); ++i) letters[i].Append(chars[i]);
  return letters;
}

int32_t CallSeconds(const LastCallerRecord& r) {
  if (r.OnlineSeconds() >= 0) return r.OnlineSeconds();
  int32_t minutes = ClockMinutes(r.LogoutTime()) - ClockMinutes(r.LoginTime());
  // A logout earlier than the login is taken as the next day: 23:50 to 00:10 is 10 - 1430 = -1420,
  // plus 1440 is 20 minutes, 1200 seconds.
  if (minutes < 0) minutes += 1440;
  return minutes * 60;
}

Text DurationText(int32_t s) {
  Text t;
  AppendDurationText(&t, s);
  return t;
}

Text ByteColumn(int32_t bytes) {
  Text t;
  AppendByteColumn(&t, bytes);
  return t;
}

RowColours::RowColours(const ListColors& colors) : plain_white(Text(RowEnd())) {
  for (int n = 1; n <= ListColors::kCount; ++n) {
    colours[static_cast<size_t>(n - 1)] = PreparedColour(colors(n));
  }
}

const PreparedColour& RowColours::operator()(int n) const {
  static const PreparedColour kNone;
  return n >= 1 && n <= ListColors::kCount ? colours[static_cast<size_t>(n - 1)] : kNone;
}

CodedText& Row::Add(bool record) {
  if (count >= kMaxPieces) {
    // Emptied each time, so texts past the last piece do not pile up.
    spare.Clear();
    return spare;
  }
  const auto i = static_cast<size_t>(count++);
  // BuildRow only sets the count back to 0, so a Row used again still holds the former call's text
  // here.
  pieces[i].Clear();
  from_record[i] = record;
  return pieces[i];
}

void BuildRow(const LastCallerRecord& r, const RowColours& c, Row* row) {
  row->count = 0;
  constexpr bool kRecord = true;  // a text the caller may have chosen
  constexpr bool kCodes = false;
  Text column;  // each column made here, then appended

  CodedText* t = &row->Add(kCodes);
  t->Append(c(1));
  t->Append(c(2));
  AppendRateText(&column, r.BaudText());
  PadCutFrom(&column, 0, 5);
  row->Add(kRecord).AppendText(column.View());
  t = &row->Add(kCodes);
  t->Append(c(3));
  column.Clear();
  AppendNumberColumn(&column, r.Node(), 1);
  t->Append(column.View());
  t->Append(c(8));
  // The same choice as AppendMarkerText, made with the colours already expanded; star or blank, it
  // takes one column.
  if (r.StarValue() == 1) {
    t->Append(c(9));
    t->Append('*');
    t->Append(c.plain_white);
  } else {
    t->Append(' ');
  }
  t->Append(c(1));
  row->Add(kRecord).AppendText(r.UserName(), 16);
  t = &row->Add(kCodes);
  t->Append(' ');
  t->Append(c(4));
  row->Add(kRecord).AppendText(r.Location(), 22);
  t = &row->Add(kCodes);
  t->Append(' ');
  t->Append(c(5));
  row->Add(kRecord).AppendText(r.LoginTime(), 8);
  // The letters and the brackets around them are the row's own characters,
  // none of them part of a code: one piece with the colours around them.
  t = &row->Add(kCodes);
  t->Append(c(6));
  const std::array<char, 6> letters = ActionChars(r);
  const std::array<char, 10> actions = {' ',        '[',        letters[0], letters[1], letters[2],
                                        letters[3], letters[4], letters[5], ']',        ' '};
  t->Append(std::string_view(actions.data(), actions.size()));
  t->Append(c(8));
  t = &row->Add(kCodes);
  column.Clear();
  AppendDurationText(&column, CallSeconds(r));
  column.Append(' ');
  t->Append(column.View());
  t->Append(c(7));
  // Both byte columns in one piece: digits, blanks and "mb" start no code.
  t = &row->Add(kCodes);
  column.Clear();
  AppendByteColumn(&column, r.UploadBytes());
  column.Append(' ');
  AppendByteColumn(&column, r.DownloadBytes());
  t->Append(column.View());
  t->Append(c(1));
}

std::vector<RowPiece> RowPieces(const LastCallerRecord& r, const ListColors& c) {
  Row row;
  // Expands all the colours anew for each call; code that writes many rows can keep one RowColours
  // and use BuildRow itself.
  BuildRow(r, RowColours(c), &row);
  std::vector<RowPiece> pieces;
  for (int i = 0; i < row.count; ++i) {
    const auto at = static_cast<size_t>(i);
    pieces.push_back({row.pieces[at].Source(), row.from_record[at]});
  }
  return pieces;
}

}  // namespace orv
