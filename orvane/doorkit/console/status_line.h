/*
 * Drawing calls for the sysop's status rows, with their cursor and blink switches.
 */
#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

void UpdateStatusLine();
Text EventStatusText();
void WriteStatusText(uint8_t attribute, const Text& text);
void HideCursor();
void ShowCursor();
void SetBlinking();

}  // namespace orv
