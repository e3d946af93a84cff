// What menus and fields share: the cells they want on the caller's screen,
// sent only where they differ from what the caller sees (moves and colours
// as the door's sequences, the characters as caller text), and the next key
// with whether something wrote over them meanwhile.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "orvane/door/caller_screen.h"
#include "orvane/door/key.h"
#include "orvane/door/screen.h"

namespace orv::screen {

// `wanted` holds `area.width` by `area.height` cells, row after row; `area`
// lies on the caller's screen. For an ANSI caller only.
void PaintCells(const Rect& area, const std::vector<ScreenCell>& wanted);

// A row of `width` cells: `text` from its start (controls as "?"), blanks
// after it, all in `attribute`.
void AddRow(std::vector<ScreenCell>* cells, std::string_view text, int width, uint8_t attribute);

// The next key the caller or the sysop typed, read as GetKey reads it
// (supervision, hot keys, chats); none after a hot key or a chat.
struct TypedKey {
  std::optional<Key> key;
  bool screens = false;  // a chat or a hot key's screen wrote to the caller
  bool warned = false;   // a warning wrote its lines and the prompt text
};
TypedKey NextKey();

}  // namespace orv::screen
