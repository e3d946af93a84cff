// The local ANSI emulator: draws the caller's byte stream on the local screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "orvane/doorkit/output/ansi_sequences.h"
#include "orvane/doorkit/output/colour_code.h"
#include "orvane/platform/console/screen.h"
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
// be read as one whole sequence. Inline, as the runs below: a row drawn
// from its parts makes no call per colour or run.
inline void LocalAnsiColour(const ColourCode& code) {
  AnsiState& state = Ansi();
  const uint8_t* p = code.params;
  const unsigned fg = p[1] - 30u, bg = p[2] - 40u;
  if (code.count >= 3 && p[0] <= 1 && fg < 8 && bg < 8 && (code.count == 3 || p[3] == 5) &&
      code.count <= 4) {
    // A colour code's own form (reset or bold, foreground, background, blink):
    // what its parameters one by one leave, set at once.
    static constexpr uint16_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (p[0] == 0) {
      ResetRenditionOf(state);
    } else {
      state.AnsiBold = true;
    }
    state.AnsiForeground = kAnsiToPc[fg];
    state.AnsiBackground = kAnsiToPc[bg];
    if (code.count == 4) state.AnsiBlink = true;
    state.AnsiAttrChanged = true;
    return;
  }
  for (int i = 0; i < code.count; ++i) ApplyRendition(state, code.params[i]);
}
// Bold, blink and reverse are folded into the stored colours once, at the
// first character drawn after they were asked for.
inline void LocalApplyAttributes() {
  AnsiState& a = Ansi();
  if (a.AnsiAttrChanged) {
    if (a.AnsiBold) a.AnsiForeground |= 8;
    if (a.AnsiBlink) a.AnsiForeground |= 16;
    if (a.AnsiReverse) std::swap(a.AnsiForeground, a.AnsiBackground);
    a.AnsiAttrChanged = false;
  }
  Screen().TextColor(a.AnsiForeground);
  Screen().TextBackground(a.AnsiBackground & 7);
}
void LocalPutChar(char c);
// LocalPutChar of each of `n` characters that draw as glyphs (no ESC and no
// control character the emulator acts on).
inline void LocalPutRun(const char* chars, size_t n) {
  if (n == 0) return;
  // The attributes cannot change inside a run of glyphs: set them once.
  LocalApplyAttributes();
  Screen().DrawChars(chars, static_cast<int>(n));
}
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
