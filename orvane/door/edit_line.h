// EditLine: a field that starts from a text. The caller moves in it with the
// cursor keys, Home and End, erases with BS and Del, switches insert and
// overwrite with Ins and clears it with Ctrl-Y; a field narrower than its
// maximum scrolls sideways. Enter accepts, Esc cancels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/door/input.h"
#include "orvane/door/screen.h"

namespace orv {

struct EditOptions {
  api::InputOptions::Filter filter = api::InputOptions::Filter::Any;  // as InputLine's
  char mask = 0;  // as InputLine's: 0 shows the text, else this character for each
  int width = 0;  // cells on the screen; 0: the maximum and one for the cursor after it
  uint8_t colour = MakeAttribute(colour::White, colour::Blue);
  bool overwrite = false;  // start in overwrite rather than insert
};

// The field at the cursor, starting from `initial` (kept as the filter
// keeps it, cut to `max`). Answers the text on Enter, none on Esc; the
// field then shows the text (on Esc the initial one) from its start, the
// cursor after the field and the colour as before. A caller without ANSI
// gets the text written out, typing at its end, BS and DEL erasing, Ctrl-Y
// erasing it all, cursor keys and Ins ignored; Enter or Esc ends the line.
std::optional<std::string> EditLine(std::string_view initial, size_t max,
                                    const EditOptions& options = {});

}  // namespace orv
