// The ORVANE_SCREEN_DUMP file read back: 80-character rows (CP437 glyphs as
// UTF-8), a blank line, then 160 hex digits of attribute bytes per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

struct ScreenDump {
  std::vector<std::string> rows;            // UTF-8, one per screen row
  std::vector<std::vector<uint8_t>> attrs;  // 80 attribute bytes per row
  bool valid = false;                       // both halves present, same row count, 80 cells each

  // Row n, 1-based, as UTF-8; empty when out of range.
  std::string Row(int n) const;
  // Row n without trailing blanks.
  std::string TrimmedRow(int n) const;
  // Attribute of a cell, 1-based; 0 when out of range.
  uint8_t Attr(int column, int row) const;
  // First row (1-based) that contains `text`, 0 when none does.
  int FindRow(const std::string& text) const;
  // The rows without trailing blanks, trailing empty rows dropped, joined by
  // newlines: the screen as a person reads it.
  std::string Text() const;
};

ScreenDump ParseScreenDump(const std::string& text);

// UTF-8 of a CP437 byte string, to compare board texts with dump rows.
std::string Cp437ToUtf8(const std::string& bytes);

}  // namespace orv::test
