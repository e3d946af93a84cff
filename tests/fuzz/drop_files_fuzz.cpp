// Every reader of other boards' drop files on any text, with a password
// planted where DOOR.SYS keeps it (line 14), or a line or two further down
// (a location written with a line break above it): a reader takes the file
// or says why; DOOR.SYS's reader answers the same whatever line 14 holds,
// and never shows the password in its message, wherever it stands. Each
// format of BoardDropFormat is read, so a new one joins by itself.
#include <string>
#include <string_view>
#include <vector>

#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/drop_lines.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using orv::BoardDropFile;
using orv::BoardDropFormat;

constexpr int kPasswordLine = 14;

// The lines as the readers cut them: at LF, a CR before it dropped.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The text with the password as line `at` (as its last line when shorter).
std::string Planted(std::string_view text, const std::string& password, int at) {
  std::string out;
  int line = 1;
  size_t start = 0;
  while (start < text.size() && line < at) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    out.append(text.substr(start, end - start));
    if (out.back() != '\n') out += "\r\n";
    start = end;
    ++line;
  }
  out += password + "\r\n";
  if (line == at && start < text.size()) {
    const size_t end = text.find('\n', start);  // the line the password stands for
    if (end != std::string_view::npos) out.append(text.substr(end + 1));
  }
  return out;
}

bool Holds(std::string_view where, const std::string& password) {
  return where.find(password) != std::string_view::npos ||
         where.find(orv::ShownLine(password)) != std::string_view::npos;
}

// All a reader returns, as texts: its answer, its message, every field
// (numbers as their digits).
std::vector<std::string> Outputs(BoardDropFormat format, const std::string& text) {
  BoardDropFile f;
  std::string error;
  const bool ok = orv::ParseBoardDropFile(format, text, &f, &error);
  if (ok) {
    FUZZ_CHECK(f.format == format);
    FUZZ_CHECK(f.security >= 0 && f.security <= 255 && f.seconds_left >= 0);
  } else {
    FUZZ_CHECK(error.rfind("line ", 0) == 0);  // a refusal names its line
  }
  std::vector<std::string> out = {ok ? "taken" : "refused",
                                  error,
                                  f.user_name,
                                  f.real_name,
                                  f.location,
                                  f.phone,
                                  f.board_name,
                                  f.sysop_name,
                                  f.user_key};
  for (const int64_t n :
       {int64_t{f.security}, int64_t{f.seconds_left}, int64_t{f.node}, int64_t{f.page_length},
        int64_t{f.ansi}, int64_t{f.utf8}, int64_t(f.emulation), int64_t{f.screen_columns},
        int64_t{f.screen_rows}, f.deadline, int64_t{f.calls}, int64_t{f.uploads},
        int64_t{f.downloads}, int64_t{f.upload_k}, int64_t{f.download_k}, int64_t(f.line.kind),
        int64_t{f.line.handle}, int64_t{f.line.com_port}, int64_t{f.line.baud}}) {
    out.push_back(std::to_string(n));
  }
  return out;
}

bool AnyHolds(const std::vector<std::string>& outputs, const std::string& password) {
  for (const std::string& o : outputs) {
    if (o == password || Holds(o, password)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::Input in(data, size);
  const int at = kPasswordLine + in.Byte() % 3;
  std::string password = in.Piece();
  const std::string body = in.Rest();
  if (password.find_first_of("\r\n") != std::string::npos) password.clear();
  const std::string text = Planted(body, password, at);
  // The same file with another line of the same length where the password
  // stands: where a reader never reads, it answers both alike.
  const char filler = password.find_first_not_of('#') == std::string::npos ? '*' : '#';
  const std::string other = Planted(body, std::string(password.size(), filler), at);

  // Found means leaked only where no other line holds it (a file whose
  // location is the password shows that location). Moved into a number's
  // line, a number is taken as that number.
  const std::vector<std::string_view> lines = LinesOf(text);
  bool planted =
      password.size() >= 3 &&
      (at == kPasswordLine || password.find_first_not_of("+-0123456789 \t") != std::string::npos);
  for (size_t i = 0; planted && i < lines.size(); ++i) {
    if (static_cast<int>(i) + 1 != at && Holds(lines[i], password)) planted = false;
  }

  // Every format the kit names, however many there are.
  for (int v = 0; v <= 255; ++v) {
    const auto format = static_cast<BoardDropFormat>(v);
    if (std::string_view(orv::BoardDropFormatName(format)) == "drop file") break;
    const std::vector<std::string> got = Outputs(format, text);
    if (format != BoardDropFormat::kDoorSys) continue;
    const std::vector<std::string> got_other = Outputs(format, other);
    if (at == kPasswordLine) {
      FUZZ_CHECK(got == got_other);
      // Words of the messages themselves ("line", "255") are no leak.
      if (planted && !AnyHolds(got_other, password)) FUZZ_CHECK(!AnyHolds(got, password));
    } else if (planted && !Holds(got_other[1], password)) {
      FUZZ_CHECK(!Holds(got[1], password));  // the message
    }
  }
  return 0;
}
