#pragma once

#include "orvane/util/text.h"

namespace orv {

// Writes to the local screen only, honouring "@X.." and "@CLS@".
void LocalWriteCodes(const Text& text);
// Blanks rows 1 and 2 of the local screen.
void BlankStatusRows();
// ESC "[" n "D" through DoorWrite.
void CursorBack(int n);
// ESC "[" row ";" column "H" through DoorWrite.
void CursorTo(int column, int row);
// The sequences the two above write.
Text CursorBackSequence(int n);
Text CursorToSequence(int column, int row);

}  // namespace orv
