// The emulator's handlers, one per final letter of the sequences it serves.
#pragma once

#include <cstdint>

namespace orv {

// The colours of a colour sequence, held as AnsiState holds them: the
// emulator reads a whole sequence into a copy and keeps it only when the
// sequence was whole.
struct AnsiRendition {
  uint16_t AnsiForeground, AnsiBackground;
  bool AnsiAttrChanged, AnsiBold, AnsiBlink, AnsiReverse;
};

template <typename State>
inline void ResetRenditionOf(State& a) {
  a.AnsiForeground = 7;
  a.AnsiBackground = 0;
  a.AnsiBold = false;
  a.AnsiBlink = false;
  a.AnsiReverse = false;
}

// What one parameter of a colour sequence does. Every value from 30 to 47
// marks a change, 38 and 39 too though they set no colour: the next
// character drawn folds bold, blink and reverse in again.
template <typename State>
inline void ApplyRendition(State& a, int p) {
  // ANSI colour n is PC colour kAnsiToPc[n].
  static constexpr uint16_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (p >= 30 && p <= 37) {
    a.AnsiForeground = kAnsiToPc[p - 30];
  } else if (p >= 40 && p <= 47) {
    a.AnsiBackground = kAnsiToPc[p - 40];
  } else if (p == 0) {
    ResetRenditionOf(a);
  } else if (p == 1) {
    a.AnsiBold = true;
  } else if (p == 5) {
    a.AnsiBlink = true;
  } else if (p == 7) {
    a.AnsiReverse = true;
  }
  if (p == 1 || p == 5 || p == 7 || (p >= 30 && p <= 47)) a.AnsiAttrChanged = true;
}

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
