/*
 * Reads DOOR32.SYS text into a Door32 record, taking each value from its fixed line position.
 * ParseDoor32 splits the text, pads it to eleven lines and hands each line to a Reader, which
 * checks it and appends any complaint to the shared error text. Reading goes on after a bad line,
 * so one run can report several problems, while `ok` remembers that something failed. Because
 * fields are stored as they pass, the record may be half filled on failure and counts only when
 * the result is true.
 */
#include "tools/orvboard/door32_file.h"

#include <climits>
#include <vector>

#include "orvane/util/strings.h"
#include "tools/orvboard/value_text.h"

namespace orv::board {
namespace {

constexpr int kLines = 11;
constexpr int kNameMost = 30;  // the drop file's name fields

// Indexed by line number minus one, so the order must stay that of the lines in the file.
const char* const kWhat[kLines] = {
    "the comm type (0 local, 1 serial, 2 telnet)",
    "the comm or socket handle",
    "the baud rate",
    "the board's name and version",
    "the caller's record number",
    "the caller's real name",
    "the caller's handle",
    "the security level",
    "the minutes left",
    "the emulation (0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 max graphics)",
    "the node number",
};

// Holds the number of lines the file really had, so that a line added as padding is told apart
// from one that is present but empty.
class Reader {
 public:
  Reader(int present, std::string* errors) : present_(present), errors_(errors) {}

  void Error(int line, const std::string& why) {
    *errors_ += "line " + std::to_string(line) + ": " + why + "\n";
  }

  // The lines a short file lacks are named once, at the first of them.
  bool Present(int line) {
    if (line <= present_) return true;
    if (!told_missing_) {
      Error(line, std::string("missing: ") + kWhat[line - 1] + "; a DOOR32.SYS has " +
                      std::to_string(kLines) + " lines");
      told_missing_ = true;
    }
    return false;
  }

  bool Number(const std::vector<std::string>& lines, int line, int64_t min, int64_t max,
              int64_t* value) {
    // Checked first, or the empty padding would draw a second message about a bad number.
    if (!Present(line)) return false;
    const std::string& written = lines[static_cast<size_t>(line - 1)];
    if (ParseInteger(written, min, max, value)) return true;
    Error(line, std::string(kWhat[line - 1]) + ": expected a whole number from " +
                    std::to_string(min) + " to " + std::to_string(max) + ", got '" +
                    ShownBytes(written) + "'");
    return false;
  }

  // An empty name passes here; whether the caller has a usable name is decided in ParseDoor32,
  // once both names are read.
  bool Name(const std::vector<std::string>& lines, int line, std::string* value) {
    if (!Present(line)) return false;
    const std::string written(Trim(lines[static_cast<size_t>(line - 1)]));
    for (char c : written) {
      if (IsControlByte(c)) {
        Error(line, std::string(kWhat[line - 1]) + " holds a control byte: '" +
                        ShownBytes(written) + "'");
        return false;
      }
    }
    // Measured in bytes after trimming: 30 fit, and 31 are refused rather than cut.
    if (written.size() > kNameMost) {
      Error(line, std::string(kWhat[line - 1]) + " of " + std::to_string(written.size()) +
                      " characters; the drop file holds at most " + std::to_string(kNameMost));
      return false;
    }
    *value = written;
    return true;
  }

 private:
  int present_;
  bool told_missing_ = false;
  std::string* errors_;
};

}  // namespace

bool ParseDoor32(const std::string& text, Door32* out, std::string* errors) {
  std::vector<std::string> lines = SplitLines(text);
  for (std::string& line : lines) {
    // The board line is stored untrimmed, so a CR left here would end up in it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  // The count must be taken before the padding below, which would make a short file look complete.
  Reader r(static_cast<int>(lines.size()), errors);
  if (lines.size() < kLines) lines.resize(kLines);
  bool ok = true;
  int64_t v = 0;
  if (r.Number(lines, 1, 0, 2, &v)) {
    out->comm_type = static_cast<int>(v);
  } else {
    ok = false;
  }
  // A local session's handle is not used; any whole number will do there.
  const bool local = ok && out->comm_type == 0;
  if (r.Number(lines, 2, local ? INT32_MIN : 0, local ? INT32_MAX : 65535, &v)) {
    out->handle = static_cast<int>(v);
  } else {
    ok = false;
  }
  if (r.Number(lines, 3, 0, INT32_MAX, &v)) {
    out->baud = static_cast<int32_t>(v);
    if (ok && !local && v == 0) {
      r.Error(3, "a baud rate of 0 is a local session, but the comm type is " +
                     std::to_string(out->comm_type));
      ok = false;
    }
  } else {
    ok = false;
  }
  // The check stands before `&& ok` so that it still runs, and reports, after an earlier failure;
  // the name lines below do the same.
  ok = r.Present(4) && ok;
  out->board = lines[3];
  if (r.Number(lines, 5, INT32_MIN, INT32_MAX, &v)) {
    out->record = static_cast<int32_t>(v);
  } else {
    ok = false;
  }
  ok = r.Name(lines, 6, &out->real_name) && ok;
  ok = r.Name(lines, 7, &out->handle_name) && ok;
  if (ok && out->handle_name.empty()) out->handle_name = out->real_name;
  if (ok && out->handle_name.empty()) {
    r.Error(7, "the caller has neither a handle nor a real name");
    ok = false;
  }
  if (r.Number(lines, 8, 0, 255, &v)) {
    out->security = static_cast<int>(v);
  } else {
    ok = false;
  }
  // The door32 command multiplies the minutes by 60 in an int. The limit is 35791394, which gives
  // 2147483640 seconds and still fits.
  if (r.Number(lines, 9, 0, INT32_MAX / 60, &v)) {
    out->minutes = static_cast<int32_t>(v);
  } else {
    ok = false;
  }
  if (r.Number(lines, 10, 0, 4, &v)) {
    out->emulation = static_cast<int>(v);
  } else {
    ok = false;
  }
  // This line must be valid even when --node is given, because the command parses the file before
  // it chooses between the two numbers.
  if (r.Number(lines, 11, 1, 225, &v)) {
    out->node = static_cast<int>(v);
  } else {
    ok = false;
  }
  return ok;
}

}  // namespace orv::board
