/*
 * Drops the text of the four writes; StripColourCodes returns its argument unchanged.
 */
#include "doorkit/output/pipeline.h"

namespace orv {

void DoorWrite(const Text&) {}
void DoorWriteLn(const Text&) {}
void DoorWriteRaw(const Text&) {}
void DoorWriteLnRaw(const Text&) {}
Text StripColourCodes(const Text& text) { return text; }

}  // namespace orv
