// The door's screen calls: places, colours and boxes on the caller's screen,
// and the shortest bytes that get there from what the caller sees now.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orvane/door/caller_screen.h"

namespace orv {

// The sixteen colours of the caller's screen, in the PC's order (0-7 may be
// backgrounds), usable as `orv::colour::Yellow`.
namespace colour {
enum : uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};
}  // namespace colour

// A PC attribute: foreground 0-15, background 0-7, blink.
constexpr uint8_t MakeAttribute(uint8_t fg, uint8_t bg = colour::Black, bool blink = false) {
  return static_cast<uint8_t>((blink ? 0x80 : 0) | ((bg & 7) << 4) | (fg & 15));
}

// A rectangle of the caller's screen, 1-based, `width` columns by `height` rows.
struct Rect {
  int column = 1;
  int row = 1;
  int width = 0;
  int height = 0;
  int Right() const { return column + width - 1; }
  int Bottom() const { return row + height - 1; }
  bool operator==(const Rect&) const = default;
};

enum class BoxStyle : uint8_t { Single, Double };

namespace screen {

// The frame's characters: corners, then the lines.
struct BoxGlyphs {
  char top_left, top_right, bottom_left, bottom_right, across, down;
};
// CP437 lines for an ANSI caller, "+-|" for an ASCII one.
BoxGlyphs GlyphsOf(BoxStyle style, bool ascii);

// The shortest sequence from the cursor of `from` to (col, row), appended
// to `out`; nothing when the cursor is there already.
void AppendMove(std::string* out, const CallerScreen& from, int col, int row);
// The shortest rendition sequence from the pen of `from` to attribute `to`.
void AppendColour(std::string* out, const CallerScreen& from, uint8_t to);

// The model of what the caller sees, `columns` by `rows`: from `Watch` on
// (the door's start) fed with every byte the caller is sent.
void Watch(int columns, int rows);
CallerScreen& View();
// The model is what watches the caller's bytes now.
bool Watching();

// The door's own sequence to the caller (local screen too): true when sent,
// false for a caller without ANSI, to whom nothing goes.
bool SendSequence(const std::string& bytes);

// Bytes built against a copy of the model, so each move and colour starts
// from where the bytes before it leave the caller's screen.
class Drawing {
 public:
  Drawing() : sim_(View()) {}
  void MoveTo(int col, int row);
  void Colour(uint8_t attribute);
  // The door's own characters (CP437, no control among them).
  void Add(std::string_view glyphs);
  const CallerScreen& Sim() const { return sim_; }
  const std::string& Bytes() const { return bytes_; }
  // To the caller and the local screen, in texts the pipeline takes.
  void Send() const;

 private:
  CallerScreen sim_;
  std::string bytes_;
};

// The screen calls of orv::Door. Each answers false, sending nothing, where
// an ASCII caller's terminal cannot do it; a box and a fill go to an ASCII
// caller in plain characters from the start of the cursor's line down.
bool MoveTo(int column, int row);
bool Colour(uint8_t attribute);
void Repeat(char c, int count);
bool Fill(const Rect& area, char c);
bool DrawBox(const Rect& area, BoxStyle style, std::string_view title);

}  // namespace screen
}  // namespace orv
