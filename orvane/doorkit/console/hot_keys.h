// The sysop's hot keys: what a local extended key does in the key routines.
#pragma once

#include <cstdint>

namespace orv {

// What the key routine answers after the hot key's action.
enum class HotKeyResult {
  kAnswerZero,   // the key was consumed
  kAnswerCr,     // a chat ran: the door sees a CR
  kAnswerEsc,    // F1 in chat: the chat ends on it
  kKeepWaiting,  // GetKey waits for the next key
};

// Acts on the scan code of a local extended key read by GetKey.
HotKeyResult GetKeyHotKey(uint8_t scan_code);
// The smaller set of GetChatKey; answers zero or ESC.
HotKeyResult ChatHotKey(uint8_t scan_code);

// Status display off or on, the cursor keeping its screen cell (F10).
void ToggleStatusDisplay();
// Capture file on or off (Alt-Q).
void ToggleCapture();
// Steps the status page through 17..22 and 1 (Alt-I).
void StepStatusPage();

}  // namespace orv
