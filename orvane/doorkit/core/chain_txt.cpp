// CHAIN.TXT: thirty lines; the caller's seconds left (decimals allowed), ANSI
// and remote flags; it names no node.
#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/drop_lines.h"

namespace orv {

bool ParseChainTxt(std::string_view text, BoardDropFile* out, std::string* error) {
  // The door needs the lines up to the comm port; the board's names and the
  // transfer figures after it are taken when they are there.
  DropLines d(text, "CHAIN.TXT", 21);
  BoardDropFile f;
  f.format = BoardDropFormat::kChainTxt;
  int64_t rows = 0, security = 0, ansi = 0, remote = 0, seconds = 0, port = 0, baud = 0;
  d.Name(2, "the caller's handle", true, &f.user_name);
  d.Name(3, "the caller's real name", true, &f.real_name);
  d.Number(10, "the screen rows", 0, 255, &rows);
  d.Number(11, "the security level", 0, 255, &security);
  d.Number(14, "the ANSI flag (1 or 0)", 0, 1, &ansi);
  d.Number(15, "the remote flag (1 or 0)", 0, 1, &remote);
  d.Decimal(16, "the seconds left", 0, kDropSecondsMost, &seconds);
  // A local session writes "KB" for the rate.
  if (d.Ok() && !(remote == 0 && d.At(20) == "KB")) {
    d.Number(20, "the baud rate", 0, INT32_MAX, &baud);
  }
  if (remote == 1) d.Number(21, "the comm port", 1, 8, &port);
  if (d.Ok() && f.user_name.empty()) f.user_name = f.real_name;
  if (d.Ok() && f.user_name.empty()) d.Fail(2, "the caller has neither a handle nor a real name");
  if (d.Ok() && f.real_name.empty()) f.real_name = f.user_name;
  if (!d.Ok()) {
    *error = d.Error();
    return false;
  }
  f.security = static_cast<int>(security);
  f.seconds_left = static_cast<int32_t>(seconds);
  f.ansi = ansi == 1;
  f.emulation = f.ansi ? BoardDropFile::Emulation::kAnsi : BoardDropFile::Emulation::kAscii;
  f.page_length = rows > 1 ? static_cast<int>(rows - 1) : 0;
  f.screen_columns = d.Figure(9, 1, 65535);
  f.screen_rows = static_cast<int>(rows);
  if (const int32_t number = d.Figure(1, 0, INT32_MAX); number > 0) {
    f.user_key = std::to_string(number);
  }
  f.board_name = d.OptionalName(22);
  f.sysop_name = d.OptionalName(23);
  f.upload_k = d.Figure(26, 0, INT32_MAX);
  f.uploads = d.Figure(27, 0, INT32_MAX);
  f.download_k = d.Figure(28, 0, INT32_MAX);
  f.downloads = d.Figure(29, 0, INT32_MAX);
  f.line.kind = remote == 0 ? BoardLine::Kind::kLocal : BoardLine::Kind::kSerial;
  f.line.com_port = static_cast<int>(port);
  f.line.baud = static_cast<int32_t>(baud);
  *out = std::move(f);
  return true;
}

}  // namespace orv
