/*
 * Reads a screen dump back into rows of text and attribute bytes and answers questions about them.
 * ParseScreenDump keeps what it can from a damaged dump and reports the damage through valid
 * alone, so tests check that first. The lookups count rows and columns from 1 and return an empty
 * or zero value when out of range.
 */
#include "tests/support/screen_dump.h"

#include <sstream>

#include "orvane/util/cp437.h"

namespace orv::test {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a three-byte box-drawing
// glyph counts as one.
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string ScreenDump::Row(int n) const {
  if (n < 1 || n > static_cast<int>(rows.size())) return {};
  return rows[static_cast<size_t>(n - 1)];
}

std::string ScreenDump::TrimmedRow(int n) const {
  std::string r = Row(n);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

uint8_t ScreenDump::Attr(int column, int row) const {
  if (row < 1 || row > static_cast<int>(attrs.size())) return 0;
  const std::vector<uint8_t>& line = attrs[static_cast<size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(line.size())) return 0;
  return line[static_cast<size_t>(column - 1)];
}

int ScreenDump::FindRow(const std::string& text) const {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i + 1);
  }
  return 0;
}

std::string ScreenDump::Text() const {
  std::vector<std::string> lines;
  // Blank rows between text stay as empty lines; the ones at the bottom are removed next.
  for (int n = 1; n <= static_cast<int>(rows.size()); ++n) lines.push_back(TrimmedRow(n));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

ScreenDump ParseScreenDump(const std::string& text) {
  ScreenDump dump;
  std::istringstream in(text);
  std::string line;
  bool in_attrs = false;
  bool shape_ok = true;
  while (std::getline(in, line)) {
    if (!in_attrs) {
      // The first empty line switches to the attributes. A blank screen row cannot do so by
      // mistake, as it still holds 80 spaces.
      if (line.empty()) {
        in_attrs = true;
        continue;
      }
      if (CodePoints(line) != 80) shape_ok = false;
      dump.rows.push_back(line);
      continue;
    }
    // A line of the wrong length is not stored, so the attribute rows after it move up by one;
    // valid is already false then.
    if (line.size() != 160) {
      shape_ok = false;
      continue;
    }
    std::vector<uint8_t> cells;
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
      if (hi < 0 || lo < 0) shape_ok = false;
      // Two digits make one byte, "1E" giving 0x1E. A bad digit counts as 0, which keeps the later
      // cells in their columns.
      cells.push_back(static_cast<uint8_t>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo)));
    }
    dump.attrs.push_back(std::move(cells));
  }
  // in_attrs also requires the separating blank line, so a dump cut off after the text half is not
  // valid.
  dump.valid = shape_ok && in_attrs && !dump.rows.empty() && dump.rows.size() == dump.attrs.size();
  return dump;
}

std::string Cp437ToUtf8(const std::string& bytes) {
  std::string out;
  for (char c : bytes) AppendCp437AsUtf8(static_cast<uint8_t>(c), &out);
  return out;
}

}  // namespace orv::test
