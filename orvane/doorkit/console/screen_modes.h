#pragma once

namespace orv {

void SaveScreen();
void RestoreScreen();
void SetTextMode();
void ToggleLineMode();
void ClearLocalScreen();
// Bytes a screen save takes: the first configured line mode's screen size.
int ScreenSaveBytes();
// True while a saved screen is held.
bool ScreenSaveHeld();
// Releases a held saved screen (shutdown).
void ReleaseScreenSave();

}  // namespace orv
