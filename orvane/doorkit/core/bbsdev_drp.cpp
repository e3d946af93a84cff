// BBSDEV.DRP: nineteen lines of UTF-8, every field defined. A file that
// breaks a rule is refused with its line, never read as the door guesses.
#include <algorithm>
#include <string>

#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/drop_lines.h"
#include "orvane/util/clock.h"
#include "orvane/util/cp437.h"

namespace orv {
namespace {

constexpr int kLines = 19;

// Decodes one UTF-8 sequence at `s[*i]`; false for anything the standard
// forbids (overlong forms, surrogates, past U+10FFFF, cut short).
bool DecodeUtf8(std::string_view s, size_t* i, char32_t* code_point) {
  const auto b0 = static_cast<unsigned char>(s[*i]);
  if (b0 < 0x80) {
    *code_point = b0;
    ++*i;
    return true;
  }
  int more = 0;
  char32_t c = 0, least = 0;
  // The lead byte gives the number of bytes to follow, and `least` is the smallest code point that
  // needs that many.
  if ((b0 & 0xE0) == 0xC0) {
    more = 1, c = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    more = 2, c = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    more = 3, c = b0 & 0x07, least = 0x10000;
  } else {
    // A continuation byte (0x80-0xBF) or a byte from 0xF8 up cannot begin a sequence.
    return false;
  }
  // The last byte needed must lie inside the text: at index 4 with two more bytes, a size of 6 is
  // too short.
  if (*i + static_cast<size_t>(more) >= s.size()) return false;
  for (int k = 1; k <= more; ++k) {
    const auto b = static_cast<unsigned char>(s[*i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // C0 80 decodes to 0, below its least of 0x80, and is refused as overlong; ED A0 80 gives
  // 0xD800, a surrogate. A refusal leaves the index and the code point as they were, and both
  // callers count on that.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *i += static_cast<size_t>(more) + 1;
  *code_point = c;
  return true;
}

// The rules for the file as a whole, before any line is read: "line N: ...".
std::string FileFault(std::string_view text) {
  // The mark is itself valid UTF-8, so the decoding below would let it through.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    return "line 1: a byte-order mark; the file must not begin with one";
  }
  int line = 1;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
      return "line " + std::to_string(line) + ": a CR not followed by LF; lines end in CR LF or LF";
    }
    // Counting before the decoding is harmless to the message: a line feed is ASCII and cannot
    // fail, so a fault still carries its own line.
    if (text[i] == '\n') ++line;
    char32_t c = 0;
    if (!DecodeUtf8(text, &i, &c)) {
      // The index still stands on the first byte of the bad sequence; the byte number counts from
      // 1 over the whole file, not within the line.
      return "line " + std::to_string(line) + ": not UTF-8 (byte " + std::to_string(i + 1) + ")";
    }
  }
  return {};
}

// A field's UTF-8 as the kit's 8-bit text: CP437 where the page has the
// glyph, "?" elsewhere and for the glyphs that are control bytes.
std::string ToCp437(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = '?';
    if (!DecodeUtf8(utf8, &i, &c)) ++i;  // the file was checked whole before
    // Each code point gives one byte, so a two-byte é becomes the single byte 0x82.
    const uint8_t b = UnicodeToCp437(c, '?');
    out.push_back(b < 0x20 || b == 0x7F ? '?' : static_cast<char>(b));
  }
  return out;
}

// Empty text is refused too, so a field that passes holds at least one digit and no sign, blank or
// point.
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Y or N, capitals only.
bool YesNo(DropLines* d, int line, const char* what, bool* value) {
  // After an earlier fault the value keeps the caller's default and the first message stands.
  // ParseBbsDevDrp ignores the result and asks Ok() at the end.
  if (!d->Ok()) return false;
  const std::string_view v = d->At(line);
  if (v != "Y" && v != "N") {
    d->Fail(line, std::string(what) + ": expected Y or N, got '" + ShownLine(v) + "'");
    return false;
  }
  *value = v == "Y";
  return true;
}

// "major.minor": refused when major is not 1, naming the version.
void Version(DropLines* d) {
  const std::string_view v = d->At(1);
  const size_t point = v.find('.');
  // "1.0.1" fails here because its minor part "0.1" is not all digits. "10.5" is well formed and
  // is refused below by its major version; the major is compared as text, so "01.0" is refused
  // there as well.
  if (point == std::string_view::npos || !Digits(v.substr(0, point)) ||
      !Digits(v.substr(point + 1)) || point > 9) {
    d->Fail(1, "the format version: expected major.minor such as 1.0, got '" + ShownLine(v) + "'");
    return;
  }
  const std::string_view major = v.substr(0, point);
  if (major != "1") {
    d->Fail(1, "format version " + std::string(v) + ": this door reads version 1.x only, not " +
                   "major version " + std::string(major));
  }
}

BoardLine::Kind CommType(DropLines* d, int* handle) {
  if (!d->Ok()) return BoardLine::Kind::kLocal;
  const std::string_view type = d->At(2);
  const std::string_view parameter = d->At(3);
  const bool socket = type == "socket";
  if (type == "serial" || type == "winserial" || type == "uart" || type == "fossil") {
    d->Fail(2, "the comm type '" + std::string(type) +
                   "' is a hardware line, which this door has none of; the board must hand "
                   "the caller over as local, stdio or socket");
    return BoardLine::Kind::kLocal;
  }
  if (!socket && type != "local" && type != "stdio") {
    d->Fail(2, "the comm type: expected local, stdio or socket, got '" + ShownLine(type) + "'");
    return BoardLine::Kind::kLocal;
  }
  if (!socket) {
    if (!parameter.empty()) {
      d->Fail(3, "the comm parameter must be empty for " + std::string(type) + ", got '" +
                     ShownLine(parameter) + "'");
    }
    return type == "local" ? BoardLine::Kind::kLocal : BoardLine::Kind::kStdio;
  }
  int64_t fd = 0;
  if (parameter.empty()) {
    d->Fail(3, "the socket's descriptor is empty");
  } else if (Digits(parameter) && d->Number(3, "the socket's descriptor", 0, 65535, &fd)) {
    *handle = static_cast<int>(fd);
  } else if (d->Ok()) {
    // Text that is not all digits comes here without a call to Number. If Number refused the
    // value, this message is written only when it left no fault of its own.
    d->Fail(3, "the socket's descriptor: expected a whole number from 0 to 65535, got '" +
                   ShownLine(parameter) + "'");
  }
  return BoardLine::Kind::kSocket;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at its end.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days, and 719468 is the day count of 1970-01-01 itself. That
  // date gives year 1969, era 4, year of era 369 and day of year 306: 584388 + 135080 - 719468 =
  // 0.
  return era * 146097 + doe - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ" as seconds of the Unix epoch; false when it is not
// such a moment.
bool ParseUtc(std::string_view s, int64_t* seconds) {
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (s.size() != kShape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    // Every position is checked before a number is taken out, so the conversions below see only
    // digits.
    if (kShape[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != kShape[i]) return false;
  }
  const auto n = [&](size_t at, size_t len) { return std::stoi(std::string(s.substr(at, len))); };
  const int year = n(0, 4), month = n(5, 2), day = n(8, 2);
  const int hour = n(11, 2), minute = n(14, 2), second = n(17, 2);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is tested before it indexes the table. February has 29 days there, so the leap test
  // is what refuses 2023-02-29 and lets 2024-02-29 pass. A leap second, written as 60, is refused.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] ||
      (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  *seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

// The seconds left until the deadline: the most the kit counts when there is
// none; a deadline not after `now` is refused.
int64_t SecondsLeft(DropLines* d, int64_t now, int64_t* deadline) {
  if (!d->Ok()) return 0;
  const std::string_view written = d->At(11);
  // The deadline stays 0 here, which means none in the record.
  if (written.empty()) return kDropSecondsMost;
  if (!ParseUtc(written, deadline)) {
    d->Fail(11, "the logoff deadline: expected YYYY-MM-DDTHH:MM:SSZ (UTC) or nothing, got '" +
                    ShownLine(written) + "'");
    return 0;
  }
  if (*deadline <= now) {
    d->Fail(11, "the logoff deadline " + std::string(written) +
                    " has passed: the caller has no time left");
    return 0;
  }
  // Only the count is capped; `deadline` keeps the full moment.
  return std::min(*deadline - now, kDropSecondsMost);
}

// A whole number 0-255, or "sysop" / "cosysop".
int AccessLevel(DropLines* d) {
  if (!d->Ok()) return 0;
  const std::string_view v = d->At(17);
  if (v == "sysop") return kBbsDevSysopLevel;
  if (v == "cosysop") return kBbsDevCosysopLevel;
  // The length is tested before the conversion, so a long run of digits cannot overflow it. "007"
  // is level 7, while "0255" is refused for its four characters.
  if (Digits(v) && v.size() <= 3 && std::stoi(std::string(v)) <= 255) {
    return std::stoi(std::string(v));
  }
  d->Fail(17, "the access level: expected a whole number from 0 to 255, sysop or cosysop, got '" +
                  ShownLine(v) + "'");
  return 0;
}

// Case does not matter but the hyphen does: "utf-8" matches and "utf8" does not. A name that does
// not match is no fault and just leaves the UTF-8 flag off.
bool IsUtf8Name(std::string_view charset) {
  std::string up(charset);
  for (char& c : up) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return up == "UTF-8" || up == "CSUTF8";
}

}  // namespace

// The whole file is checked first, then the fields are read in line order, so that the topmost
// fault is the one reported. Values gather in a local record that is moved to `out` only when no
// fault was found; on failure `out` is unchanged and `error` holds the reason.
bool ParseBbsDevDrp(std::string_view text, int64_t now, BoardDropFile* out, std::string* error) {
  if (std::string fault = FileFault(text); !fault.empty()) {
    *error = std::move(fault);
    return false;
  }
  DropLines d(text, "BBSDEV.DRP", kLines);
  BoardDropFile f;
  f.format = BoardDropFormat::kBbsDevDrp;
  if (d.Ok()) Version(&d);
  f.line.kind = CommType(&d, &f.line.handle);
  std::string alias, key, board, sysop, charset;
  d.Name(4, "the caller's alias", false, &alias);
  d.Name(5, "the caller's key", false, &key);
  int64_t columns = 0, rows = 0, node = 0;
  d.Number(6, "the screen width", 1, 65535, &columns);
  d.Number(7, "the screen height", 1, 65535, &rows);
  bool ansi = false, rip = false, local_display = false;
  YesNo(&d, 8, "ANSI", &ansi);
  YesNo(&d, 9, "RIP", &rip);
  const int64_t seconds = SecondsLeft(&d, now, &f.deadline);
  d.Name(12, "the caller's character set", false, &charset);
  d.Name(15, "the board's name", false, &board);
  d.Name(16, "the sysop's alias", false, &sysop);
  f.security = AccessLevel(&d);
  // An empty field, a sign or a blank is refused with this wording, whatever Number would make of
  // it.
  if (d.Ok() && !Digits(d.At(18))) {
    d.Fail(18, "the node number: expected a whole number from 1 to 225, got '" +
                   ShownLine(d.At(18)) + "'");
  }
  d.Number(18, "the node number", 1, 225, &node);
  YesNo(&d, 19, "the local display", &local_display);
  if (!d.Ok()) {
    *error = d.Error();
    return false;
  }
  // The format carries no real name: the alias stands for it.
  f.user_name = ToCp437(alias);
  f.real_name = f.user_name;
  f.user_key = ToCp437(key);
  f.board_name = ToCp437(board);
  f.sysop_name = ToCp437(sysop);
  f.screen_columns = static_cast<int>(columns);
  f.screen_rows = static_cast<int>(rows);
  // One row less than the screen, so 25 rows give a page of 24. The cap fits the single byte
  // FillDropRecord stores; a one-row screen gives 0, which FillDropRecord replaces with its
  // default.
  f.page_length = static_cast<int>(std::min<int64_t>(rows - 1, 255));
  f.ansi = ansi;
  f.emulation = rip    ? BoardDropFile::Emulation::kRip
                : ansi ? BoardDropFile::Emulation::kAnsi
                       : BoardDropFile::Emulation::kAscii;
  f.seconds_left = static_cast<int32_t>(seconds);
  f.utf8 = IsUtf8Name(charset);
  f.node = static_cast<int>(node);
  *out = std::move(f);
  return true;
}

// Takes the clock once, so the deadline is tested and counted down from the same moment.
bool ParseBbsDevDrp(std::string_view text, BoardDropFile* out, std::string* error) {
  return ParseBbsDevDrp(text, ClockUtcSeconds(), out, error);
}

}  // namespace orv
