// The four write operations: local screen, capture copy, caller.
#pragma once

#include "util/text.h"

namespace orv {

void DoorWrite(const Text& text);
void DoorWriteLn(const Text& text);
void DoorWriteRaw(const Text& text);
void DoorWriteLnRaw(const Text& text);
// The text the capture copy is expanded from: colour codes removed, at most
// 79 characters.
Text StripColourCodes(const Text& text);

}  // namespace orv
