// DOOR.SYS: 31 lines from older boards, 52 from newer ones; the port is a
// "COMn:" name. The password line is never read.
#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/com_name.h"
#include "orvane/doorkit/core/drop_lines.h"

namespace orv {

constexpr int kAliasLine = 36;

bool ParseDoorSys(std::string_view text, BoardDropFile* out, std::string* error) {
  // The fields the kit reads end at line 21; the alias of the long form is
  // taken when it is there.
  DropLines d(text, "DOOR.SYS", 21);
  // Line 14 is the password: no message quotes a line, so none can show it.
  d.QuoteNothing();
  BoardDropFile f;
  f.format = BoardDropFormat::kDoorSys;
  int64_t baud = 0, node = 0, security = 0, seconds = 0, minutes = 0, page = 0;
  int port = -1, graphics = 0;
  if (d.Ok() && !ParseComName(d.At(1), &port)) {
    d.Fail(1, "the comm port: expected COM0: to COM8:" + d.Got(d.At(1)));
  }
  d.Number(2, "the baud rate", 0, INT32_MAX, &baud);
  d.Number(4, "the node number", 1, 225, &node);
  d.Name(10, "the caller's name", false, &f.real_name);
  d.Name(11, "the caller's location", true, &f.location);
  d.Number(15, "the security level", 0, 255, &security);
  d.Number(18, "the seconds left", 0, kDropSecondsMost, &seconds);
  d.Number(19, "the minutes left", 0, kDropSecondsMost / 60, &minutes);
  d.Word(20, "the graphics (GR, NG, 7E or RIP)", "GR|NG|7E|RIP", &graphics);
  d.Number(21, "the page length", 0, 255, &page);
  f.user_name = f.real_name;
  if (d.Ok() && d.Has(kAliasLine)) {
    std::string alias;
    if (d.Name(kAliasLine, "the caller's alias", true, &alias) && !alias.empty()) {
      f.user_name = alias;
    }
  }
  if (!d.Ok()) {
    *error = d.Error();
    return false;
  }
  f.security = static_cast<int>(security);
  f.seconds_left = static_cast<int32_t>(seconds);
  f.ansi = graphics == 0 || graphics == 3;
  constexpr BoardDropFile::Emulation kEmulations[] = {
      BoardDropFile::Emulation::kAnsi, BoardDropFile::Emulation::kAscii,
      BoardDropFile::Emulation::kAscii, BoardDropFile::Emulation::kRip};
  f.emulation = kEmulations[graphics];
  f.screen_rows = static_cast<int>(page);
  // The figures past line 21 are the caller's record, not the door's needs:
  // what is unreadable there is 0.
  f.phone = d.OptionalName(12);
  f.calls = d.Figure(16, 0, INT32_MAX);
  if (const int32_t number = d.Figure(26, 0, INT32_MAX); number > 0) {
    f.user_key = std::to_string(number);
  }
  f.uploads = d.Figure(28, 0, INT32_MAX);
  f.downloads = d.Figure(29, 0, INT32_MAX);
  f.sysop_name = d.OptionalName(35);
  f.upload_k = d.Figure(48, 0, INT32_MAX);
  f.download_k = d.Figure(49, 0, INT32_MAX);
  f.node = static_cast<int>(node);
  f.page_length = static_cast<int>(page);
  f.line.kind = port == 0 ? BoardLine::Kind::kLocal : BoardLine::Kind::kSerial;
  f.line.com_port = port;
  f.line.baud = static_cast<int32_t>(baud);
  *out = std::move(f);
  return true;
}

}  // namespace orv
