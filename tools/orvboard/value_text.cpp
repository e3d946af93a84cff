/*
 * Converts values between their written form in a board source and the bytes or numbers they stand
 * for. UnescapeText and EscapeText are a pair and must change together: each escape rule in one
 * has its counterpart in the other, and both test for the same kBoard marker. The number parsers
 * trim first, demand that the whole text be used up, and write the result only on success.
 */
#include "tools/orvboard/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orv::board {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kBoard = "${BOARD}";

}  // namespace

// Returns a view into the caller's text, so that text must outlive the result. LF is not trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    // Steps over the LF. Text ending in LF adds no empty last line, but "a\n\nb" gives "a", "" and
    // "b".
    start = end + 1;
  }
  return lines;
}

std::string UnescapeText(std::string_view written, const std::string& board) {
  // The size check keeps a lone quote from counting as both ends of a pair.
  if (written.size() >= 2 && written.front() == '"' && written.back() == '"') {
    written = written.substr(1, written.size() - 2);
  }
  std::string out;
  for (size_t i = 0; i < written.size();) {
    if (written.substr(i, kBoard.size()) == kBoard) {
      // The inserted name goes straight to the output and is not scanned again, so a backslash in
      // it stays literal.
      out += board;
      i += kBoard.size();
      continue;
    }
    if (written[i] == '\\' && i + 1 < written.size()) {
      char next = written[i + 1];
      if (next == '\\') {
        out += '\\';
        i += 2;
        continue;
      }
      // Both digits must lie inside the text. If either is not hex, control falls through and the
      // backslash is copied as it stands.
      if ((next == 'x' || next == 'X') && i + 3 < written.size()) {
        int hi = HexValue(written[i + 2]);
        int lo = HexValue(written[i + 3]);
        if (hi >= 0 && lo >= 0) {
          // For \x4A, hi is 4 and lo is 10, giving byte 0x4A, the letter J.
          out += static_cast<char>((hi << 4) | lo);
          i += 4;
          continue;
        }
      }
    }
    out += written[i++];
  }
  return out;
}

std::string EscapeText(std::string_view bytes) {
  std::string out;
  static const char* hex = "0123456789ABCDEF";
  auto needs_hex = [&](size_t i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // A dollar sign is encoded only where it begins the marker, so "$5" stays readable.
    return c < 0x20 || c >= 0x7F || (c == '$' && bytes.substr(i, kBoard.size()) == kBoard);
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up cannot become negative indexes into the hex table.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (needs_hex(i)) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      continue;
    }
    // A backslash is doubled when what is written after it would otherwise
    // read as an escape: another backslash, an x, or a hex escape.
    bool next_starts_escape =
        i + 1 < bytes.size() &&
        (bytes[i + 1] == '\\' || bytes[i + 1] == 'x' || bytes[i + 1] == 'X' || needs_hex(i + 1));
    out += c == '\\' && next_starts_escape ? "\\\\" : std::string(1, static_cast<char>(c));
  }
  // Outer blanks and outer quotes survive only inside a pair of quotes.
  bool quote = !out.empty() && (out.front() == ' ' || out.back() == ' ' || out.front() == '"' ||
                                out.front() == '\t' || out.back() == '\t');
  if (out.size() >= 2 && out.front() == '"' && out.back() == '"') quote = true;
  if (out.size() == 1 && out.front() == '"') quote = true;
  return quote ? "\"" + out + "\"" : out;
}

// Backslashes are not doubled here, so unlike EscapeText the result cannot be turned back
// reliably.
std::string ShownBytes(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

bool ParseInteger(std::string_view written, int64_t min, int64_t max, int64_t* value) {
  written = Trim(written);
  // from_chars accepts a minus sign but no plus.
  if (!written.empty() && written.front() == '+') written.remove_prefix(1);
  if (written.empty()) return false;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(written.data(), written.data() + written.size(), v);
  // Rejects trailing characters, as in "12x", and numbers too large for int64_t.
  if (ec != std::errc() || end != written.data() + written.size()) return false;
  if (v < min || v > max) return false;
  *value = v;
  return true;
}

bool ParseDouble(std::string_view written, double* value) {
  written = Trim(written);
  if (written.empty()) return false;
  // strtod needs a terminating NUL, which a string_view does not promise.
  std::string s(written);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return false;
  *value = v;
  return true;
}

std::string FormatDouble(double value) {
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // such as 0.1.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

}  // namespace orv::board
