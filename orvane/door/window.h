// Windows on the caller's screen: a framed rectangle drawn over what the
// caller sees, put back cell for cell and colour for colour when it closes,
// from the model of the caller's screen. Windows nest and close in any order.
#pragma once

#include <cstdint>
#include <string_view>

#include "orvane/door/screen.h"

namespace orv {

struct WindowStyle {
  BoxStyle frame = BoxStyle::Single;
  uint8_t frame_colour = MakeAttribute(colour::White, colour::Blue);
  uint8_t inside_colour = MakeAttribute(colour::LightGrey, colour::Blue);
};

// A handle on an open window; closing it (or its end of life) puts back
// what was under it. Movable, not copyable.
class Window {
 public:
  Window() = default;
  Window(Window&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  Window& operator=(Window&& other) noexcept;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() { Close(); }

  // False when the window could not be drawn (no ANSI, or it does not fit
  // the caller's screen): then it holds nothing and closing it sends nothing.
  bool IsOpen() const { return id_ != 0; }
  // The frame, and the cells inside it.
  Rect Area() const;
  Rect Inside() const;
  // Blanks the inside in the window's colour, the cursor at its first cell.
  void Clear();
  // Puts back what the caller saw under it; the topmost window also gives
  // back the cursor and colour that were current when it opened (a lower
  // one hands them to the window above it).
  void Close();

 private:
  friend Window OpenWindow(const Rect& area, std::string_view title, const WindowStyle& style);
  explicit Window(int id) : id_(id) {}
  int id_ = 0;
};

// Draws the frame with `title` and blanks the inside in the style's colours.
Window OpenWindow(const Rect& area, std::string_view title = {}, const WindowStyle& style = {});
// True while a window is open on the caller's screen.
bool AnyWindowOpen();

}  // namespace orv
