// The emulator's handlers, one per final letter of the sequences it serves.
#pragma once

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
void AnsiSaveCursor();
void AnsiRestoreCursor();

}  // namespace orv
