// The local ANSI emulator: draws the caller's byte stream on the local screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvane/doorkit/output/colour_code.h"
#include "orvane/util/text.h"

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

extern AnsiState g_ansi;
inline AnsiState& Ansi() {
  return g_ansi;
}
void ResetAnsiState();
void LocalAnsiPut(char c);
// LocalAnsiPut of each byte in order; runs of plain characters are drawn at
// once.
void LocalAnsiWrite(std::string_view bytes);
// The colours the sequence of `code` sets, as drawing its bytes would set
// them; only between sequences (AnsiPending empty), where those bytes would
// be read as one whole sequence.
void LocalAnsiColour(const ColourCode& code);
void LocalPutChar(char c);
// LocalPutChar of each of `n` characters that draw as glyphs (no ESC and no
// control character the emulator acts on).
void LocalPutRun(const char* chars, size_t n);
// Draws as a glyph: neither ESC nor one of the controls BEL..CR.
inline bool IsPlainAnsiChar(char c) {
  return c != 27 && (c < 7 || c > 13);
}
void LocalPutText(const Text& text);
int16_t ReadAnsiParameter();
// The same while the sequence of `finalLetter` is carried out: a parameter of
// three digits abandons the sequence, which is then drawn with that letter.
int16_t ReadAnsiParameter(char finalLetter);
void LocalTab();
void LocalBackspace();

}  // namespace orv
