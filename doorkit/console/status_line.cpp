/*
 * Draws nothing and leaves the cursor alone; the event text is empty.
 */
#include "doorkit/console/status_line.h"

namespace orv {

void UpdateStatusLine() {}
Text EventStatusText() { return {}; }
void WriteStatusText(uint8_t, const Text&) {}
void HideCursor() {}
void ShowCursor() {}
void SetBlinking() {}

}  // namespace orv
