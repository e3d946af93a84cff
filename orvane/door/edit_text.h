// The door's text editor, for a message or a profile: full-screen (or in a
// part of the screen) for an ANSI caller, a line editor for an ASCII one.
// Everything typed is caller text: no code in it acts, no control character
// is kept. It waits for keys as every input call does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvane/door/screen.h"

namespace orv::api {

struct EditTextOptions {
  // Where to edit: the text rows, then the editor's status row at the
  // bottom. Empty (no width or height): the caller's whole screen.
  Rect area;
  int max_lines = 100;
  // 0: as wide as the area leaves room for (its width less one, where the
  // cursor stands after a full line); never more than that.
  int max_columns = 0;
  uint8_t text_colour = MakeAttribute(colour::LightGrey);
  uint8_t status_colour = MakeAttribute(colour::White, colour::Blue);
};

// The editor's own texts.
inline constexpr char kEditHelp[] = "Ctrl-Z saves, Esc abandons";
inline constexpr char kEditAbandon[] = "Abandon the text (Y/N)? ";
inline constexpr char kEditAsciiHelp[] = "Enter your text. /s on a line alone saves, /a abandons.";
inline constexpr char kEditFull[] = "The text is full. /s saves, /a abandons.";

// Edits `lines`; answers the lines when saved (Ctrl-Z, or "/s" alone on a
// line), without the empty lines at the end, or nothing when the caller
// abandons it (Esc, then Y). For an ANSI caller keys edit in place: word
// wrap, Enter splits a line, BS at a line's start and Del at its end join
// lines, the arrows, Home, End, PgUp and PgDn (a longer text scrolls). An
// ASCII caller, or an area with no room on the screen (less than two by
// two), types line after line: BS erases, Enter ends a line, a word past the
// last column moves to the next, "/s" saves, "/a" or Esc asks to abandon.
std::optional<std::vector<std::string>> EditText(const std::vector<std::string>& lines,
                                                 const EditTextOptions& options = {});

}  // namespace orv::api
