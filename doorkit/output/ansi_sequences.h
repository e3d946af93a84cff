// The emulator's handlers, one per final letter of the sequences it serves.
#pragma once

#include <cstdint>

namespace orv {

// Carries out the sequence collected in AnsiPending, ended by `finalLetter`.
void AnsiCarryOut(char finalLetter);

void AnsiCursorUp();
void AnsiCursorDown();
void AnsiCursorForward();
void AnsiCursorBack();
void AnsiCursorPosition(char finalLetter);
void AnsiEraseDisplay();
void AnsiEraseLine();
void AnsiSelectRendition();
// The same with the parameters already read: `values` in order, `bare`
// for a sequence with none at all.
void AnsiSelectRenditionOf(const int16_t* values, int count, bool bare);
void AnsiSaveCursor();
void AnsiRestoreCursor();

}  // namespace orv
