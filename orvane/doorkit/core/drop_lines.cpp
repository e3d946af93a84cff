/*
 * Cuts a drop file's text into lines and reads single lines, counted from 1, as checked numbers,
 * names or words. The constructor splits the text and tests line lengths and count; after the
 * first failure the checking readers return false and leave their output alone, so a parser can
 * call them in a row and test Ok() once at the end. Figure and OptionalName stand apart: they
 * report nothing and give 0 or an empty name for what they cannot read. The lines are views into
 * the text passed in, which must outlive the DropLines.
 */
#include "orvane/doorkit/core/drop_lines.h"
#include "orvane/util/strings.h"

#include <charconv>
#include <cstdio>

namespace orv {
namespace {

// Longer than any field of any format: a line past it is junk, not a name.
constexpr size_t kLineMost = 512;
// Past the longest format's last line: the rest is never read.
constexpr int kLinesKept = 64;

// Only spaces and tabs go; other control bytes stay in the line for HasControl to find.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool HasControl(std::string_view s) {
  for (char c : s) {
    if (IsControlByte(c)) return true;
  }
  return false;
}

}  // namespace

std::string ShownLine(std::string_view bytes) {
  std::string shown;
  for (char c : bytes.substr(0, 40)) {
    // Without the cast a negative char would widen to a negative int, and %02X would print eight
    // digits where `hex` has room for two.
    const auto b = static_cast<unsigned char>(c);
    if (IsControlByte(c)) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    } else {
      shown += c;
    }
  }
  if (bytes.size() > 40) shown += "...";
  return shown;
}

DropLines::DropLines(std::string_view text, const char* format, int needed) : format_(format) {
  size_t start = 0;
  // A closing newline adds no line, so "a\r\nb\r\n" is two lines, while an empty line between
  // others is kept and holds its number.
  while (start < text.size() && Count() < kLinesKept) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.push_back(line);
    start = end + 1;
  }
  for (int i = 1; i <= Count() && Ok(); ++i) {
    if (lines_[static_cast<size_t>(i - 1)].size() > kLineMost) {
      Fail(i, "a line of " + std::to_string(lines_[static_cast<size_t>(i - 1)].size()) +
                  " characters; no field of a " + format_ + " is longer than " +
                  std::to_string(kLineMost));
    }
  }
  if (Ok() && Count() < needed) {
    Fail(Count() + 1, "missing: a " + format_ + " has at least " + std::to_string(needed) +
                          " lines, this one " + std::to_string(Count()));
  }
}

// An absent line and a blank one both come back empty; Present is what tells them apart.
std::string_view DropLines::At(int line) const {
  return Has(line) ? TrimBlanks(lines_[static_cast<size_t>(line - 1)]) : std::string_view();
}

// Messages that quote a line go through here or test `quote_` themselves, so that QuoteNothing
// keeps a file's contents out of all of them.
std::string DropLines::Got(std::string_view written) const {
  return quote_ ? ", got '" + ShownLine(written) + "'" : std::string();
}

void DropLines::Fail(int line, const std::string& why) {
  // The first failure stands; a later one does not overwrite it.
  if (Ok()) error_ = "line " + std::to_string(line) + ": " + why;
}

bool DropLines::Present(int line, const char* what) {
  if (!Ok()) return false;
  if (Has(line)) return true;
  Fail(line, std::string("missing: ") + what);
  return false;
}

bool DropLines::Number(int line, const char* what, int64_t min, int64_t max, int64_t* value) {
  if (!Present(line, what)) return false;
  const std::string_view written = At(line);
  int64_t v = 0;
  const char* first = written.data();
  const char* last = first + written.size();
  // from_chars reads a leading '-' but not a '+', so the plus is stepped over here.
  if (!written.empty() && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, v);
  // `end` must reach the last character, so "12x" is refused and not read as 12; a number too big
  // for 64 bits comes back in `ec`.
  if (written.empty() || ec != std::errc() || end != last || v < min || v > max) {
    Fail(line, std::string(what) + ": expected a whole number from " + std::to_string(min) +
                   " to " + std::to_string(max) + Got(written));
    return false;
  }
  *value = v;
  return true;
}

// 0 also stands for an absent, unreadable or out-of-range line, even when `min` is above 0, so a
// caller cannot tell it from a written 0.
int32_t DropLines::Figure(int line, int64_t min, int64_t max) const {
  const std::string_view written = At(line);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(written.data(), written.data() + written.size(), v);
  // The INT32 bounds keep the cast below exact whatever `min` and `max` allow.
  if (written.empty() || ec != std::errc() || end != written.data() + written.size() || v < min ||
      v > max || v < INT32_MIN || v > INT32_MAX) {
    return 0;
  }
  return static_cast<int32_t>(v);
}

std::string DropLines::OptionalName(int line) const {
  const std::string_view written = At(line);
  // One control byte drops the whole name, not just the byte.
  return HasControl(written) ? std::string() : std::string(written);
}

bool DropLines::Decimal(int line, const char* what, int64_t min, int64_t max, int64_t* value) {
  if (!Present(line, what)) return false;
  std::string_view written = At(line);
  const size_t point = written.find('.');
  if (point != std::string_view::npos) {
    const std::string_view fraction = written.substr(point + 1);
    bool digits = true;
    for (char c : fraction) digits = digits && c >= '0' && c <= '9';
    // The fraction is cut off, not rounded: "3600.75" gives 3600. ".5" and "12.x" are left whole
    // and then fail in from_chars or at the `end` test.
    if (digits && point > 0) written = written.substr(0, point);
  }
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(written.data(), written.data() + written.size(), v);
  if (written.empty() || ec != std::errc() || end != written.data() + written.size() || v < min ||
      v > max) {
    // The line is fetched again because `written` may have lost its fraction, and the message
    // should show what the file holds.
    Fail(line, std::string(what) + ": expected a number from " + std::to_string(min) + " to " +
                   std::to_string(max) + Got(At(line)));
    return false;
  }
  *value = v;
  return true;
}

bool DropLines::Name(int line, const char* what, bool may_be_empty, std::string* value) {
  if (!Present(line, what)) return false;
  const std::string_view written = At(line);
  if (HasControl(written)) {
    Fail(line, std::string(what) + " holds a control byte" +
                   (quote_ ? ": '" + ShownLine(written) + "'" : std::string()));
    return false;
  }
  // At has trimmed the line, so one of blanks alone counts as empty.
  if (written.empty() && !may_be_empty) {
    Fail(line, std::string(what) + " is empty");
    return false;
  }
  *value = std::string(written);
  return true;
}

// `index` is the word's place in `words`, counted from 0 and matched without regard to case: "rip"
// in "GR|NG|7E|RIP" gives 3. ParseDoorSys uses it as a subscript, so the order of its list and of
// its table must agree.
bool DropLines::Word(int line, const char* what, std::string_view words, int* index) {
  if (!Present(line, what)) return false;
  const std::string_view written = At(line);
  int i = 0;
  for (size_t start = 0; start <= words.size(); ++i) {
    size_t end = words.find('|', start);
    if (end == std::string_view::npos) end = words.size();
    const std::string_view word = words.substr(start, end - start);
    bool same = word.size() == written.size();
    for (size_t k = 0; same && k < word.size(); ++k) {
      same = AsciiUpper(word[k]) == AsciiUpper(written[k]);
    }
    if (same) {
      *index = i;
      return true;
    }
    // After the last word `end` is words.size(), so this step carries `start` past it and ends the
    // loop.
    start = end + 1;
  }
  std::string listed(words);
  for (char& c : listed) {
    if (c == '|') c = '/';
  }
  Fail(line, std::string(what) + ": expected " + listed + Got(written));
  return false;
}

}  // namespace orv
