#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

void UpdateStatusLine();
// Row 2 shows `text` (cut or padded to the row) in the highlight attribute
// until the display is next drawn; nothing while the display is off.
void ShowStatusMessage(const Text& text);
Text EventStatusText();
void WriteStatusText(uint8_t attribute, const Text& text);
void HideCursor();
void ShowCursor();
void SetBlinking();

}  // namespace orv
