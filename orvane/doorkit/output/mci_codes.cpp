/*
 * Turns the name after an "@" into a value or an action for the expansion. MatchNamedCode looks
 * the name up through an index by first letter, moves ScanPosition past it and runs the entry's
 * producer, which hands its result back in the shared ExpansionState. The caller then writes
 * CodeText and uses LastLength to decide how much more of the text to step over, so a producer has
 * to leave both in a fitting state. NamedCodeName walks the same table in the same order but runs
 * no producer.
 */
#include "orvane/doorkit/output/mci_codes.h"

#include <cstdio>
#include <iterator>
#include <string_view>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/files/conferences.h"
#include "orvane/doorkit/output/local_codes.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/clock.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"
#include "orvane/util/time_text.h"

namespace orv {
namespace {

// The character at a position counted from 1; 0 beyond the text, so no code
// ever reads past its end.
char At(const Text& text, int position) {
  return text[position - 1];
}

// LastLength is what a following width suffix pads from. "@NAME:B10@" with a name of 4 characters
// drops those 4 from the piece and writes them again behind 6 blanks. An empty value gives 0, and
// the closing rule then steps over the next character whatever it is; otherwise it steps over an
// "@" only.
void SetValue(CodeContext& c, const Text& value) {
  c.state.CodeText = value;
  c.state.LastLength = static_cast<uint8_t>(value.Length());
}

// For codes whose counted length differs from their text's. An empty text with length 5 still
// makes the closing rule take nothing but an "@".
void SetValueWithLength(CodeContext& c, const Text& value, uint8_t last_length) {
  c.state.CodeText = value;
  c.state.LastLength = last_length;
}

// Only the low byte goes to the conference lookups: number 300 asks for conference 44.
uint8_t Conference() {
  return static_cast<uint8_t>(Drop().ConferenceNumber() & 0xFF);
}

Text Long(int32_t v) {
  return LongToText(v, 0);
}
// Keeps 16 bits, so 40000 would show as -25536; wider counts go through Long.
Text Int(int v) {
  return IntToText(static_cast<int16_t>(v), 0);
}

const char kEsc = '\x1B';

void CursorMove(CodeContext& c, char final_letter) {
  Text seq;
  seq += kEsc;
  seq += "[1";
  seq += final_letter;
  SetValue(c, seq);
}

void ConfNum(CodeContext& c) {
  if (Config().ConfNumberAsPosition()) {
    SetValue(c, Int(ConferencePosition(Conference())));
  } else {
    SetValue(c, Int(static_cast<int16_t>(Drop().ConferenceNumber() & 0xFFFF)));
  }
}

// Needs no test of perform_actions: its table entry is actions_only, so the capture pass never
// matches it and keeps "@HANGUP@" as plain text.
void Hangup(CodeContext& c) {
  if (Config().BaudRate() != 0) ComHangup();
  SetValueWithLength(c, Text(), 0);
}

void Delay(CodeContext& c) {
  if (c.perform_actions) DelayMs(100);
  SetValueWithLength(c, Text(), 5);
}

void Protocol(CodeContext& c) {
  const int n = Drop().ProtocolNumber();
  // Numbers beyond the configured table show an empty text.
  SetValue(c, n == 0 ? Text("None") : Config().ProtocolName(n));
}

// Runs in the capture pass as well, since perform_actions is not looked at. LastLength stays as
// the item before left it: 0 after plain characters, so the closing rule then steps over the next
// character unconditionally.
void PageOff(CodeContext& c) {
  Session().PagePause = false;
  Session().LineCount = 0;
  c.state.CodeText.Clear();
}

void PageOn(CodeContext& c) {
  Session().PagePause = true;
  Session().LineCount = 0;
  c.state.CodeText.Clear();
}

void Pause(CodeContext& c) {
  if (c.perform_actions) {
    // The prompt comes up during the expansion, before even the text ahead of the code is shown,
    // because pieces are drawn only once all of them are made.
    PressKeyPrompt();
    SetValueWithLength(c, Text(), 5);
  } else {
    // The capture copy keeps the code itself, as far as the text holds it.
    SetValueWithLength(c, c.text.Sub(c.code_start - 1, 7), 5);
  }
}

Text RatioTypeText(uint8_t type) {
  switch (type) {
    case 0:
      return "NONE";
    case 1:
      return "FILES&BYTES";
    case 2:
      return "FILES";
    case 3:
      return "BYTES";
    case 4:
      return "DISABLED";
    default:
      return {};
  }
}

// Types above 4 read as "DISABLED" here, while RatioTypeText gives an empty text for them.
void Ratio(CodeContext& c) {
  const uint8_t type = Drop().RatioType();
  SetValue(c, type >= 4 ? Text("DISABLED") : Int(Drop().DownloadRatio()));
}

// Column and row of one or two digits each; the column stops at ",", the row
// at "@", neither beyond the text.
void GotoXY(CodeContext& c) {
  ExpansionState& s = c.state;
  auto read_number = [&](char stop) {
    s.GotoDigits.Clear();
    s.DigitCount = 1;
    // DigitCount starts at 1, so at most two characters are taken. In "@GOTOXY:12,5@" the column
    // ends after "12" with ScanPosition on the ",", and the row "5" ends at the "@".
    while (s.DigitCount < 3 && s.ScanPosition <= c.text.Length() &&
           At(c.text, s.ScanPosition) != stop) {
      s.GotoDigits += At(c.text, s.ScanPosition);
      ++s.DigitCount;
      ++s.ScanPosition;
    }
    const int value = TextToInt(s.GotoDigits);
    return value < 0 ? 0 : value;  // "-5" is no place on a screen
  };
  const int column = read_number(',');
  s.LastLength = static_cast<uint8_t>(column);
  ++s.ScanPosition;  // over the ","
  const int row = read_number('@');
  // Goes out at once through DoorWrite, which expands with a state of its own, so the scan here is
  // not disturbed. The cursor therefore moves before the text around the code is shown.
  if (c.perform_actions) CursorTo(column, row);
  s.CodeText.Clear();
  // With 0 the closing rule steps over the "@" the row stopped at.
  s.LastLength = 0;
}

// An unusable digit or a list that is too short leaves CodeText empty and LastLength as it was.
// The step back at the end offsets the one character the closing rule skips when LastLength is 0,
// so the scan still lands on the ":".
void DoorText(CodeContext& c) {
  ExpansionState& s = c.state;
  s.MciCursor = Kit().Kit ? Kit().Kit->MciTextList : nullptr;
  const char digit = At(c.text, s.ScanPosition);
  s.MciIndex = (digit >= '1' && digit <= '9') ? static_cast<uint8_t>(digit - '0') : 0;
  ++s.ScanPosition;
  s.DigitCount = 1;
  // For "@MCI3@" the cursor passes two nodes and the third one's text becomes the value; index 0
  // never enters the loop.
  while (s.MciCursor != nullptr && s.DigitCount <= s.MciIndex) {
    if (s.DigitCount == s.MciIndex) SetValue(c, s.MciCursor->text);
    s.MciCursor = s.MciCursor->next;
    ++s.DigitCount;
  }
  // A suffix straight after the digit is still read as one.
  if (s.LastLength == 0 && At(c.text, s.ScanPosition) == ':') --s.ScanPosition;
}

struct NamedCode {
  // Must be in capitals: only the text's side is upper-cased when compared.
  std::string_view name;
  void (*produce)(CodeContext&);
  bool actions_only = false;  // unknown to the capture pass
};

// The expression sits in a captureless lambda, so it is evaluated at each match, not when the
// constexpr table is built.
#define VALUE(expr) [](CodeContext& c) { SetValue(c, (expr)); }
// The length counts for padding whatever the text holds: "@ENTER:A7@" adds 2 blanks, 7 less 5.
#define FIXED(expr, n) [](CodeContext& c) { SetValueWithLength(c, (expr), (n)); }

// Tried in this order: a longer name must come before a shorter one it
// begins with ("TIMELEFT" before "TIME", "PAUSEOFF" before "PAUSE").
constexpr NamedCode kNamedCodes[] = {
    {"BAUDSTR", VALUE(Drop().BaudText())},
    {"BOARDNAME", VALUE(Config().BoardName())},
    {"BYTESAVAIL", VALUE(BytesAvailableText())},
    {"CALLS", VALUE(Long(Drop().TotalCalls()))},
    {"COMPUTER", VALUE(Drop().ComputerType())},
    {"CONFNUM", ConfNum},
    {"CONFNAME", VALUE(ConferenceName(Conference()))},
    {"CPSDOWN", VALUE(Long(Drop().CpsDown()))},
    {"CPSUP", VALUE(Long(Drop().CpsUp()))},
    {"LEFT", [](CodeContext& c) { CursorMove(c, 'D'); }},
    {"RIGHT", [](CodeContext& c) { CursorMove(c, 'C'); }},
    {"REALNAME", VALUE(Drop().RealName())},
    {"LOCATION", VALUE(Drop().UserLocation())},
    {"PHONE", VALUE(Drop().PhoneNumber())},
    {"WHO1", VALUE(Drop().Who1Flag() ? Text("YES") : Text("NO "))},
    {"LASTDIR", VALUE(Int(LastFileArea(Conference())))},
    {"SYSOP", VALUE(Config().SysopName())},
    {"HANGUP", Hangup, true},
    {"LOCATED", VALUE(Config().BoardLocation())},
    {"USERNAME", VALUE(Drop().UserName())},
    {"SENTBY", VALUE(Drop().SentBy())},
    {"NAME", VALUE(Drop().UserName())},
    {"ONLINEBAUD", VALUE(Drop().OnlineBaudText())},
    {"NODE", VALUE(Int(Drop().DropNodeNumber()))},
    {"NETNAME", VALUE(Drop().NetName())},
    {"ENTER", FIXED(Text("\r\n"), 5)},
    {"TIMELEFT", VALUE(Long(Drop().SecondsLeft() / 60))},
    {"TIME", FIXED(TimeText(), 8)},
    {"DATE", FIXED(DateText(), 8)},
    {"DELAY", Delay},
    {"PROTOCOL", Protocol},
    {"PAUSEOFF", PageOff},
    {"PAUSEON", PageOn},
    {"PAUSE", Pause},
    {"DLBYTES", VALUE(RealToText(Drop().DownloadBytes(), 0))},
    {"RATIOTYPE", VALUE(RatioTypeText(Drop().RatioType()))},
    {"RATIO", Ratio},
    {"MSGLEFT", VALUE(Long(Drop().MessagesLeft()))},
    {"MSGREAD", VALUE(Long(Drop().MessagesRead()))},
    {"LASTDATEON", VALUE(Drop().LastDateOn())},
    {"SECURITY", VALUE(Int(Drop().SecurityLevel()))},
    {"UPBYTES", VALUE(RealToText(Drop().UploadBytes(), 0))},
    {"DLFILES", VALUE(Long(Drop().DownloadFiles()))},
    {"UPFILES", VALUE(Long(Drop().UploadFiles()))},
    {"UP", [](CodeContext& c) { CursorMove(c, 'A'); }},
    {"DOWN", [](CodeContext& c) { CursorMove(c, 'B'); }},
    {"GOTOXY:", GotoXY},
    {"MCI", DoorText},
};

#undef VALUE
#undef FIXED

// Past the end At gives 0, which equals no character of a name, so a text cut short simply fails
// to match.
bool NameAt(const Text& text, int position, std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(At(text, position + static_cast<int>(i))) != name[i]) return false;
  }
  return true;
}

// The names by first letter, each letter's in table order, so that only
// names that can match are tried and the first match is still the table's.
constexpr int kCodeCount = static_cast<int>(std::size(kNamedCodes));
struct NamesByLetter {
  // The 27th entry closes the range of "Z". Both arrays hold bytes, so the table must stay below
  // 256 names.
  uint8_t first[27] = {};  // letter L's names: order[first[L] .. first[L + 1])
  uint8_t order[kCodeCount] = {};
};

// With no name in "A" and three in "B", first begins 0, 0, 3 and order begins 0, 1, 2. The inner
// loop runs in table order, which keeps longer names ahead of their prefixes.
constexpr NamesByLetter MakeNamesByLetter() {
  NamesByLetter by;
  int n = 0;
  for (int letter = 0; letter < 26; ++letter) {
    by.first[letter] = static_cast<uint8_t>(n);
    for (int i = 0; i < kCodeCount; ++i) {
      if (kNamedCodes[i].name[0] == 'A' + letter) by.order[n++] = static_cast<uint8_t>(i);
    }
  }
  by.first[26] = static_cast<uint8_t>(n);
  return by;
}

constexpr NamesByLetter kNamesByLetter = MakeNamesByLetter();
// A name starting with anything but a capital letter would land in no range and never be found;
// the count then falls short and the build stops.
static_assert(kNamesByLetter.first[26] == kCodeCount, "every name begins with a letter");

}  // namespace

Text BytesAvailableText() {
  const DropFileRecord& d = Drop();
  if (d.RatioType() == 4) {
    // Subtracted unsigned so that an overflow wraps instead of being undefined; the result may be
    // negative.
    const uint32_t diff =
        static_cast<uint32_t>(d.DownloadAllowance()) - static_cast<uint32_t>(d.DownloadUsed());
    return Long(static_cast<int32_t>(diff));
  }
  // Ratio 3 with 1000 bytes up and 500 down gives 2500, held to the allowance if that is lower.
  const double x = static_cast<double>(d.DownloadRatio()) * d.UploadBytes() - d.DownloadBytes();
  if (x > d.DownloadAllowance()) return Long(d.DownloadAllowance());
  // Garbage byte counts (not a number) allow nothing.
  if (!(x > 0)) return "0";
  // Converting a larger double to int32_t would be undefined.
  if (x >= 2147483647.0) return "2147483647";
  const double rounded = RoundHalfEven(x);
  return Long(static_cast<int32_t>(rounded));
}

// The view returned points into the table's literals, so it outlives `text`.
std::string_view NamedCodeName(std::string_view text, bool perform_actions) {
  if (text.empty()) return {};
  const int letter = AsciiUpper(text[0]) - 'A';
  if (letter < 0 || letter >= 26) return {};
  for (int k = kNamesByLetter.first[letter]; k < kNamesByLetter.first[letter + 1]; ++k) {
    const NamedCode& code = kNamedCodes[kNamesByLetter.order[k]];
    if (code.actions_only && !perform_actions) continue;
    // A string_view gives no 0 past its end as At does, so the length has to be tested before the
    // characters.
    if (code.name.size() > text.size()) continue;
    bool same = true;
    for (size_t i = 0; i < code.name.size() && same; ++i) same = AsciiUpper(text[i]) == code.name[i];
    if (same) return code.name;
  }
  return {};
}

bool MatchNamedCode(CodeContext& context) {
  ExpansionState& s = context.state;
  const int letter = AsciiUpper(At(context.text, s.ScanPosition)) - 'A';
  // Also keeps the index below within the 26 letters.
  if (letter < 0 || letter >= 26) return false;
  for (int k = kNamesByLetter.first[letter]; k < kNamesByLetter.first[letter + 1]; ++k) {
    const NamedCode& code = kNamedCodes[kNamesByLetter.order[k]];
    if (code.actions_only && !context.perform_actions) continue;
    if (!NameAt(context.text, s.ScanPosition, code.name)) continue;
    // Must come before produce: GotoXY and DoorText read their arguments from ScanPosition. Names
    // match as prefixes, so "@UPS@" is taken as "UP" and the scan goes on at the "S".
    s.ScanPosition = static_cast<uint16_t>(s.ScanPosition + code.name.size());
    code.produce(context);
    return true;
  }
  return false;
}

}  // namespace orv
