#include "lastcall/listing_rows.h"

#include "util/numbers.h"
#include "util/strings.h"

namespace orv {

Text ListTitleText() {
  //      0        1         2         3         4         5         6         7
  //      1234567890123456789012345678901234567890123456789012345678901234567890123456789
  return " ORVANE Last Callers - the latest calls of this ORVANE board system  Version 1 ";
}

std::array<Text, 4> HeaderLines(const ListColors& c) {
  return {
      Text("@CLS@") + c(10) + ListTitleText() + "@X07",
      Text(),
      c(11) + "Baud N Name             Group / Location       On-Time  Actions  H:MM Up-K Dn-K@X07",
      c(12) + Text(79, '-') + "@X07",
  };
}

Text RateText(const Text& baud) {
  int32_t b = 0;
  if (!TryTextToLong(baud, &b)) b = 0;
  const int32_t thousands = b / 1000;
  if (thousands == 0) return "Locl";
  int32_t hundreds = (b % 1000) / 100;
  if (hundreds < 0) hundreds = -hundreds;  // a negative rate keeps one digit
  return LongToText(thousands, 2) + "." + LongToText(hundreds, 0);
}

Text NodeColumn(uint8_t node) {
  return PadCut(IntToText(node, 1), 1, true);
}

Text MarkerText(int32_t star_value, const ListColors& c) {
  return star_value == 1 ? c(9) + "*@X07" : Text(" ");
}

std::array<Text, 6> ActionLetters(const LastCallerRecord& r) {
  const char* chat = r.ChatSysop() ? "C" : r.WantedChat() ? "c" : "-";
  const char* up = !r.Uploaded() ? "-" : r.UploadCount() > 0 ? "U" : "u";
  const char* down = !r.Downloaded() ? "-" : r.DownloadCount() > 0 ? "D" : "d";
  const char* end = r.FlagH() ? "H" : r.LostCarrier() ? "L" : "-";
  return {r.FlagW() ? "W" : "-", r.ReadMsgs() ? "R" : "-", chat, up, down, end};
}

namespace {

// Minutes since midnight of an "HH:MM" text; a part that is no number reads 0.
int32_t ClockMinutes(const Text& time) {
  return int32_t{TextToInt(time.Sub(0, 2))} * 60 + TextToInt(time.Sub(3, 2));
}

}  // namespace

int32_t CallSeconds(const LastCallerRecord& r) {
  if (r.OnlineSeconds() >= 0) return r.OnlineSeconds();
  int32_t minutes = ClockMinutes(r.LogoutTime()) - ClockMinutes(r.LoginTime());
  if (minutes < 0) minutes += 1440;
  return minutes * 60;
}

Text DurationText(int32_t s) {
  // Only times of garbage make s negative; the minutes still show as two digits.
  int32_t minutes = (s % 3600) / 60;
  if (minutes < 0) minutes = -minutes;
  return LongToText(s / 3600, 1) + ":" + TwoDigits(static_cast<uint16_t>(minutes));
}

Text ByteColumn(int32_t bytes) {
  if (bytes >= 10000000) return PadCut(LongToText(bytes / 1000000, 2), 2, true) + "mb";
  return PadCut(LongToText(bytes / 1000, 4), 4, true);
}

std::vector<RowPiece> RowPieces(const LastCallerRecord& r, const ListColors& c) {
  const std::array<Text, 6> letters = ActionLetters(r);
  const auto record = [](const Text& text) { return RowPiece{text, true}; };
  const auto codes = [](const Text& text) { return RowPiece{text, false}; };
  return {
      codes(c(1) + c(2)),
      record(PadCut(RateText(r.BaudText()), 5, true)),
      codes(c(3) + NodeColumn(r.Node()) + c(8) + MarkerText(r.StarValue(), c) + c(1)),
      record(PadCut(r.UserName(), 16, true)),
      codes(Text(" ") + c(4)),
      record(PadCut(r.Location(), 22, true)),
      codes(Text(" ") + c(5)),
      record(PadCut(r.LoginTime(), 8, true)),
      codes(c(6) + " ["),
      codes(letters[0]),
      codes(letters[1]),
      codes(letters[2]),
      codes(letters[3]),
      codes(letters[4]),
      codes(letters[5]),
      codes(Text("] ") + c(8)),
      codes(DurationText(CallSeconds(r)) + " " + c(7)),
      codes(ByteColumn(r.UploadBytes()) + " "),
      codes(ByteColumn(r.DownloadBytes()) + c(1)),
  };
}

}  // namespace orv
