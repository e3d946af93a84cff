// orvboard screenshot DUMP FILE.svg: a screen dump drawn as an SVG picture,
// in the PC's 16 colours, with the CP437 glyphs the dump holds.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/orvboard/commands.h"
#include "tools/orvboard/value_text.h"

namespace orv::board {
namespace {

constexpr int kColumns = 80;
// Cell sizes are in SVG units, and the positions below are built from them: 80 columns make a
// picture 720 wide, and 24 rows make it 432 high.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;

// The PC's text colours by number (blue is 1, as on the PC).
const char* const kPalette[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                                  "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                                  "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// The low four bits of attr pick the text colour and the high four the background, so the default
// 0x07 is light grey on black.
struct Cell {
  char32_t glyph = ' ';
  uint8_t attr = 0x07;
};

using Row = std::vector<Cell>;

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "orvboard: screenshot: %s\n", problem.c_str());
  std::fputs(
      "usage: orvboard screenshot DUMP FILE.svg\n"
      "  DUMP is a screen dump the door wrote (ORVANE_SCREEN_DUMP=FILE).\n",
      stderr);
  return 2;
}

// One row's text as code points; false on bytes that are not UTF-8.
bool DecodeUtf8(const std::string& s, std::vector<char32_t>* out) {
  // The step is at the end of the body, because a character takes one to four bytes.
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int more = 0;
    char32_t c = 0;
    // The lead byte gives the number of bytes that follow and the top bits of the character. For
    // E2 96 88 it leaves 2 with two to come; adding six bits from each gives 0x96, then 0x2588,
    // the full block.
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      more = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      more = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      more = 3;
    } else {
      return false;
    }
    // i + more is the index of the character's last byte, so a sequence cut off by the end of the
    // row fails here before the loop reads past it.
    if (i + static_cast<size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    out->push_back(c);
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

// Takes either case; -1 marks a character that is no hex digit, and ParseDump tests for it before
// combining the two halves.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The dump's text rows, a blank line, then as many rows of attribute bytes in
// hex. Bad lines are named by number.
bool ParseDump(const std::string& text, std::vector<Row>* screen, std::string* error) {
  const std::vector<std::string> lines = SplitLines(text);
  // Ends as both the index of the blank line and the number of text rows above it.
  size_t blank = 0;
  while (blank < lines.size() && !lines[blank].empty()) ++blank;
  const size_t rows = blank;
  if (rows == 0 || blank == lines.size()) {
    *error = "not a screen dump: expected rows of text, a blank line, then rows of attributes";
    return false;
  }
  // Only too few attribute rows are an error; lines after the last one needed are ignored. The
  // line named is the one just past the end, where the next row should have been.
  if (lines.size() - blank - 1 < rows) {
    *error = "line " + std::to_string(lines.size() + 1) +
             ": missing attribute rows: " + std::to_string(rows) + " text rows but " +
             std::to_string(lines.size() - blank - 1) + " attribute rows";
    return false;
  }
  screen->assign(rows, Row(kColumns));
  for (size_t r = 0; r < rows; ++r) {
    std::vector<char32_t> glyphs;
    // The width is counted in decoded characters, not bytes, since a box or block glyph takes
    // three bytes in UTF-8.
    if (!DecodeUtf8(lines[r], &glyphs) || glyphs.size() != kColumns) {
      *error = "line " + std::to_string(r + 1) + ": a text row of 80 characters in UTF-8, got '" +
               ShownBytes(lines[r].substr(0, 100)) + "'";
      return false;
    }
    const std::string& hex = lines[blank + 1 + r];
    // This exact length keeps the digit pairs read below inside the string.
    if (hex.size() != 2 * kColumns) {
      *error = "line " + std::to_string(blank + 2 + r) +
               ": an attribute row of 160 hex digits, got " + std::to_string(hex.size()) +
               " characters";
      return false;
    }
    for (int c = 0; c < kColumns; ++c) {
      const int hi = HexDigit(hex[static_cast<size_t>(2 * c)]);
      const int lo = HexDigit(hex[static_cast<size_t>(2 * c + 1)]);
      if (hi < 0 || lo < 0) {
        *error = "line " + std::to_string(blank + 2 + r) + ": '" +
                 ShownBytes(hex.substr(static_cast<size_t>(2 * c), 2)) + "' is not a hex byte";
        return false;
      }
      (*screen)[r][static_cast<size_t>(c)] =
          Cell{glyphs[static_cast<size_t>(c)], static_cast<uint8_t>(hi << 4 | lo)};
    }
  }
  return true;
}

// The reverse of DecodeUtf8: 0x2588 falls in the three-byte range and becomes E2 96 88.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Makes a character fit for the content of a text element. Each call adds exactly one character as
// XML counts them, an entity included, which Svg needs to keep its list of x positions in step.
void AppendEscaped(char32_t c, std::string* out) {
  switch (c) {
    case '<':
      *out += "&lt;";
      return;
    case '>':
      *out += "&gt;";
      return;
    case '&':
      *out += "&amp;";
      return;
    default:
      // Characters XML cannot hold (controls shown by the dump as they are)
      // are drawn as blanks.
      if (c < 0x20) c = ' ';
      AppendUtf8(c, out);
  }
}

// A picture has no blink: bit 7 brightens the background, as on a PC with
// blinking off.
int Background(uint8_t attr) {
  // For 0x9F the three middle bits give 1 and bit 7 adds 8, so the background is colour 9, bright
  // blue.
  return ((attr >> 4) & 7) | ((attr & 0x80) ? 8 : 0);
}

void Rect(int x, int y, int w, int h, const char* fill, std::string* out, double opacity = 1) {
  *out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
          std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"";
  if (opacity < 1) *out += " fill-opacity=\"" + FormatDouble(opacity) + "\"";
  *out += "/>\n";
}

// Must name the same glyphs that DrawBlock draws. One listed only here would end a text run before
// its first cell and leave Svg's loop stuck there; one missing here would be drawn as font text
// inside a run.
bool IsBlock(char32_t g) {
  return g == U'\u2588' || g == U'\u2580' || g == U'\u2584' || g == U'\u258C' || g == U'\u2590' ||
         (g >= U'\u2591' && g <= U'\u2593');
}

// Blocks and shades drawn as shapes, so they fill their cells in any font.
bool DrawBlock(char32_t g, int x, int y, const char* fg, std::string* out) {
  // Halves are whole units: the upper and lower blocks are 9 high each, while the left block is 5
  // wide and the right one 4, so a pair meets without gap or overlap.
  const int w = kCellWidth, h = kCellHeight;
  switch (g) {
    case U'\u2588':
      Rect(x, y, w, h, fg, out);
      return true;
    case U'\u2580':
      Rect(x, y, w, h / 2, fg, out);
      return true;
    case U'\u2584':
      Rect(x, y + h / 2, w, h - h / 2, fg, out);
      return true;
    case U'\u258C':
      Rect(x, y, w / 2 + 1, h, fg, out);
      return true;
    case U'\u2590':
      Rect(x + w / 2 + 1, y, w - w / 2 - 1, h, fg, out);
      return true;
    case U'\u2591':
      Rect(x, y, w, h, fg, out, 0.25);
      return true;
    case U'\u2592':
      Rect(x, y, w, h, fg, out, 0.5);
      return true;
    case U'\u2593':
      Rect(x, y, w, h, fg, out, 0.75);
      return true;
    default:
      // Nothing was drawn, so the caller has to place the glyph as text.
      return false;
  }
}

std::string Svg(const std::vector<Row>& screen) {
  const int width = kColumns * kCellWidth;
  const int height = static_cast<int>(screen.size()) * kCellHeight;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) + "\">\n";
  // Black covers the whole picture first, which is why runs with background 0 need no rectangle of
  // their own.
  Rect(0, 0, width, height, kPalette[0], &out);
  // Backgrounds: one rectangle per run of a colour.
  for (size_t r = 0; r < screen.size(); ++r) {
    const int y = static_cast<int>(r) * kCellHeight;
    for (int c = 0; c < kColumns;) {
      const int bg = Background(screen[r][static_cast<size_t>(c)].attr);
      // Starting one past c makes each run at least one cell long, so the loop moves on.
      int end = c + 1;
      while (end < kColumns && Background(screen[r][static_cast<size_t>(end)].attr) == bg) ++end;
      if (bg != 0) Rect(c * kCellWidth, y, (end - c) * kCellWidth, kCellHeight, kPalette[bg], &out);
      c = end;
    }
  }
  // Spaces must be preserved because AppendEscaped can put blanks in a run; if they collapsed,
  // later characters would take the wrong x positions.
  out +=
      "<g font-family=\"'DejaVu Sans Mono', 'Liberation Mono', monospace\" font-size=\"15\" "
      "xml:space=\"preserve\">\n";
  // Glyphs: one text element per run of a colour, each character placed on
  // its cell so the grid holds whatever the font's widths.
  for (size_t r = 0; r < screen.size(); ++r) {
    const int y = static_cast<int>(r) * kCellHeight;
    for (int c = 0; c < kColumns;) {
      const Cell& first = screen[r][static_cast<size_t>(c)];
      const int fg = first.attr & 15;
      // DrawBlock comes first because it does the drawing as well as the test. Past this check the
      // cell is neither a block nor a space, so the run below takes in at least this one.
      if (DrawBlock(first.glyph, c * kCellWidth, y, kPalette[fg], &out) || first.glyph == ' ') {
        ++c;
        continue;
      }
      std::string xs, text;
      int end = c;
      while (end < kColumns) {
        const Cell& cell = screen[r][static_cast<size_t>(end)];
        if ((cell.attr & 15) != fg || cell.glyph == ' ' || IsBlock(cell.glyph)) break;
        if (!xs.empty()) xs += ' ';
        // One x value for each character: a run from column 2 to 4 gets "18 27 36".
        xs += std::to_string(end * kCellWidth);
        AppendEscaped(cell.glyph, &text);
        ++end;
      }
      // The y of a text element is its baseline, set 13 units below the top of the row to leave 5
      // for descenders.
      out += "<text x=\"" + xs + "\" y=\"" + std::to_string(y + kCellHeight - 5) + "\" fill=\"" +
             kPalette[fg] + "\">" + text + "</text>\n";
      c = end;
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace

// On failure the error is filled in and svg is left as it was.
bool ScreenDumpToSvg(const std::string& text, std::string* svg, std::string* error) {
  std::vector<Row> screen;
  if (!ParseDump(text, &screen, error)) return false;
  *svg = Svg(screen);
  return true;
}

int ScreenshotCommand(int argc, char** argv) {
  if (argc != 2) {
    // argv[2] is read only in the second case, where argc is at least 3.
    return Usage(argc < 2 ? "name the screen dump and the picture to write"
                          : "one DUMP and one FILE.svg, then '" + ShownBytes(argv[2]) +
                                "' is one too many");
  }
  std::string text;
  // ReadWholeFile prints its own message, while the two steps below hand theirs back in error to
  // be printed here.
  if (!ReadWholeFile(argv[0], &text)) return 1;
  std::string svg;
  std::string error;
  if (!ScreenDumpToSvg(text, &svg, &error)) {
    std::fprintf(stderr, "orvboard: %s: %s\n", argv[0], error.c_str());
    return 1;
  }
  // Reached only with a finished picture, so a bad dump leaves a picture already at that path
  // untouched.
  if (!WriteWholeFile(argv[1], svg, &error)) {
    std::fprintf(stderr, "orvboard: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace orv::board
