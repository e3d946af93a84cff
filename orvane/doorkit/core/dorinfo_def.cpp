// DORINFO<n>.DEF: thirteen lines, the caller's name in two; the node is the
// n of the file's name.
#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/com_name.h"
#include "orvane/doorkit/core/drop_lines.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace

bool ParseDorInfo(std::string_view text, BoardDropFile* out, std::string* error) {
  // Some boards leave out the thirteenth line (FOSSIL in use); the kit
  // needs none past the twelfth.
  DropLines d(text, "DORINFO<n>.DEF", 12);
  BoardDropFile f;
  f.format = BoardDropFormat::kDorInfo;
  int port = -1;
  int64_t baud = 0, graphics = 0, security = 0, minutes = 0;
  if (d.Ok() && !ParseComName(d.At(4), &port)) {
    d.Fail(4, "the comm port: expected COM0 to COM8, got '" + ShownLine(d.At(4)) + "'");
  }
  if (d.Ok()) {
    // "38400 BAUD,N,8,1": the rate is the leading number.
    const std::string_view rate = d.At(5);
    size_t digits = 0;
    while (digits < rate.size() && rate[digits] >= '0' && rate[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9) {
      d.Fail(5,
             "the rate: expected a number such as 38400 BAUD,N,8,1, got '" + ShownLine(rate) + "'");
    } else {
      baud = std::stoll(std::string(rate.substr(0, digits)));
    }
  }
  std::string first, last;
  d.Name(7, "the caller's first name", false, &first);
  d.Name(8, "the caller's last name", true, &last);
  d.Name(9, "the caller's location", true, &f.location);
  d.Number(10, "the graphics (0 none, 1 ANSI, 2 ANSI with colour, 3 RIP)", 0, 3, &graphics);
  d.Number(11, "the security level", 0, 255, &security);
  d.Number(12, "the minutes left", 0, kDropMinutesMost, &minutes);
  if (!d.Ok()) {
    *error = d.Error();
    return false;
  }
  // A board with one name field writes the handle as first and last name.
  const bool one_name = last.empty() || SameName(first, last);
  f.user_name = one_name ? first : first + " " + last;
  f.real_name = f.user_name;
  f.security = static_cast<int>(security);
  f.seconds_left = static_cast<int32_t>(minutes * 60);
  f.ansi = graphics >= 1;
  f.emulation = graphics == 0   ? BoardDropFile::Emulation::kAscii
                : graphics == 3 ? BoardDropFile::Emulation::kRip
                                : BoardDropFile::Emulation::kAnsi;
  f.board_name = d.OptionalName(1);
  const std::string sysop_first = d.OptionalName(2), sysop_last = d.OptionalName(3);
  f.sysop_name = sysop_last.empty() ? sysop_first : sysop_first + " " + sysop_last;
  f.line.kind = port == 0 ? BoardLine::Kind::kLocal : BoardLine::Kind::kSerial;
  f.line.com_port = port;
  f.line.baud = static_cast<int32_t>(baud);
  *out = std::move(f);
  return true;
}

}  // namespace orv
