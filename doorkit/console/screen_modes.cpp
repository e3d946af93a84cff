/*
 * Leaves the screen as it is: the calls do nothing, and no saved screen is reported.
 */
#include "doorkit/console/screen_modes.h"

namespace orv {

void SaveScreen() {}
void RestoreScreen() {}
void SetTextMode() {}
void ToggleLineMode() {}
void ClearLocalScreen() {}
bool ScreenSaveHeld() { return false; }
void ReleaseScreenSave() {}

}  // namespace orv
