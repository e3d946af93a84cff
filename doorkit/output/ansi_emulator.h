// The local ANSI emulator: draws the caller's byte stream on the local screen.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace orv {

struct AnsiState {
  Text AnsiPending;
  int16_t AnsiSavedRow = -1;
  int16_t AnsiSavedColumn = -1;
  uint16_t AnsiForeground = 7;
  uint16_t AnsiBackground = 0;
  bool AnsiAttrChanged = false;
  bool AnsiBold = false;
  bool AnsiBlink = false;
  bool AnsiReverse = false;
};

AnsiState& Ansi();
void ResetAnsiState();
void LocalAnsiPut(char c);
void LocalPutChar(char c);
void LocalPutText(const Text& text);
int16_t ReadAnsiParameter();
// The same while the sequence of `finalLetter` is carried out: a parameter of
// three digits abandons the sequence, which is then drawn with that letter.
int16_t ReadAnsiParameter(char finalLetter);
void LocalTab();
void LocalBackspace();

}  // namespace orv
