// Menus: a lightbar list the caller moves through with the arrows, Home,
// End, PgUp, PgDn and the items' own keys, the same in a window that is put
// back afterwards, and a numbered list for a caller without ANSI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvane/door/screen.h"
#include "orvane/door/window.h"

namespace orv {

struct MenuItem {
  std::string text;  // caller text: shown as it is, controls as "?", no codes
  char key = 0;      // chooses the item at once (letters in any case); 0: none
};

struct MenuOptions {
  // LightbarMenu: the list's cells; a column or row of 0 is the cursor's,
  // a width of 0 the longest item and a blank either side, a height of 0
  // every item. PopupMenu: the window's frame, 0s centring a window that
  // fits the items. Either is cut to the caller's screen.
  Rect area{0, 0, 0, 0};
  size_t start = 0;  // the item highlighted first
  uint8_t colour = MakeAttribute(colour::LightGrey, colour::Blue);
  uint8_t highlight = MakeAttribute(colour::Black, colour::Cyan);
  std::string title{};   // PopupMenu: the window's title; the numbered list's first line
  WindowStyle window{};  // PopupMenu: the frame
};

// Answers the index of the item chosen (Enter, or its key), or none (Esc,
// or no items). A list taller than its area scrolls. For a caller without
// ANSI: the items numbered, then "1-N or the item's key"; a number and
// Enter, or an item's key, chooses.
std::optional<size_t> LightbarMenu(const std::vector<MenuItem>& items,
                                   const MenuOptions& options = {});
// The same inside a window, which is closed (what was under it put back)
// before the answer comes.
std::optional<size_t> PopupMenu(const std::vector<MenuItem>& items,
                                const MenuOptions& options = {});

}  // namespace orv
