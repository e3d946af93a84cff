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
// True when GetKeyHotKey has an action for the scan code beyond recording an
// arrow: a key reader that names keys leaves these to it.
bool GetKeyHotKeyActs(uint8_t scan_code);
// True for the hot keys that act while the door's output waits (the status
// pages, F10, the time keys and the ends): they need no key wait.
bool OutputWaitHotKeyActs(uint8_t scan_code);
// Counts the hot keys that wrote to the caller's screen (a chat, the local
// file view, a macro): a line editor compares it to know when to redraw.
uint32_t HotKeyScreens();
// Called after every chat a hot key ran, when set (nullptr: none): a door
// that draws its whole screen draws it again.
void SetChatEndHook(void (*hook)());

// Status display off or on, the cursor keeping its screen cell (F10).
void ToggleStatusDisplay();
// Capture file on or off (Alt-Q).
void ToggleCapture();
// Steps the status page through 17..22 and 1 (Alt-I).
void StepStatusPage();

}  // namespace orv
