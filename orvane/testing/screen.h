// The caller's screen as a test reads it: the kit's model of the caller's
// terminal (CallerScreen) behind plain calls for texts, cells and the cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "orvane/door/caller_screen.h"

namespace orv::testing {

struct Cell {
  uint8_t ch = ' ';                               // CP437
  uint8_t attr = 0x07;                            // PC attribute
  int Foreground() const { return attr & 0x0F; }  // 0-15, 8 and up bright
  int Background() const { return (attr >> 4) & 0x07; }
  bool Blink() const { return (attr & 0x80) != 0; }
  bool operator==(const Cell&) const = default;
};

struct CursorPlace {
  int column = 1;  // 1-based
  int row = 1;
  bool visible = true;
  bool operator==(const CursorPlace&) const = default;
};

struct Place {
  int column = 0;  // 1-based
  int row = 0;
  bool operator==(const Place&) const = default;
};

class Screen {
 public:
  explicit Screen(const CallerScreen& model) : model_(&model) {}

  int Columns() const { return model_->Columns(); }
  int Rows() const { return model_->Rows(); }
  // Every row without its trailing blanks, joined by "\n" (CP437 bytes).
  std::string Text() const { return model_->Text(); }
  // Row `row` (1-based) without its trailing blanks; empty off the screen.
  std::string Row(int row) const;
  Cell CellAt(int column, int row) const;
  CursorPlace Cursor() const;
  // Whether `text` is on the screen (on one row), and where it starts.
  bool Contains(const std::string& text) const { return Find(text).has_value(); }
  std::optional<Place> Find(const std::string& text) const;
  // The screen framed, the cursor's place marked, for failure messages.
  std::string Picture() const;
  const CallerScreen& Model() const { return *model_; }

 private:
  const CallerScreen* model_;
};

}  // namespace orv::testing
