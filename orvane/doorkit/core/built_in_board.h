// What a door without a board runs on: settings of its own in place of
// CONFIG.<node>, and its own English for the texts the kit shows itself in
// place of the board's string base.
#pragma once

#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/util/text.h"

namespace orv {

// The longest directory the settings' path fields hold.
constexpr int kBuiltInDirMost = 60;

// The node's settings, every path `dir` (log, capture, display files, the
// first language's directory); a local node until a caller's line is set.
void LoadBuiltInConfig(const Text& dir);
// The kit's own texts into the string base: the press-a-key and more
// prompts, the chat colours, the local file view's notes, the time warning.
void LoadKitTexts();
// The board's and the sysop's names of `file`, where it has them, in the
// built-in settings (@BOARDNAME@, @SYSOP@).
void UseDropFileBoardNames(const BoardDropFile& file);

}  // namespace orv
