// Expansion of the board's colour, control and MCI codes into three pieces.
#pragma once

#include <array>
#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

struct MciTextNode;

struct ExpansionState {
  uint16_t ScanPosition = 1;
  uint8_t MciIndex = 0;
  const MciTextNode* MciCursor = nullptr;
  uint8_t LastLength = 1;
  uint8_t CurrentPiece = 0;
  Text ColourSequence;
  Text WidthDigits;
  Text CodeText;
  Text GotoDigits;
  Text LastCodeText;
  int16_t DigitCount = 0;
  int16_t FieldWidth = 0;
  bool AfterCode = false;
  // CallerHasAnsi, asked once per expansion: -1 until asked, and again after
  // an action (a hot key there may switch the caller's graphics).
  int8_t CallerAnsi = -1;
};

using Pieces = std::array<Text, 3>;

void ExpandCodes(const Text& text, Pieces* pieces, bool perform_actions);
// The caller has ANSI: GraphicsMode in capitals is "ANS".
bool CallerHasAnsi();

}  // namespace orv
