// One key event for the API's input functions, built on the kit's key wait.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "orvane/door/key.h"

namespace orv::api {

struct KeyEvent {
  std::optional<Key> key;  // none: a hot key was acted on, a sequence dropped, a chat ran
  bool chat = false;       // a sysop chat ran; the CR the kit answers for it is no key
  bool warned = false;     // a warning went to the caller while it waited
};

// Waits for the next event when `wait`, else answers an empty one at once
// when neither side has a key. Supervision runs as in the kit's GetKey.
KeyEvent ReadKeyEvent(bool wait);

// Caller bytes taken off the line while the door read no keys (a probe of the
// terminal): the door's next keys start with them, in the order they came.
void ReturnCallerBytes(std::string_view bytes);
// Takes one waiting local key while the door reads none (a sleep, a page):
// a hot key acts, any other key waits for the door's next key call. True
// when a chat ran.
bool TakeLocalKeyForLater();
// A look the API's key waits make at least every `every_ms`, not the kit's
// own (chats): true when it wrote to the caller (see SetKeyWaitLook).
void SetKeyEventLook(bool (*look)(), int every_ms);

// Runs `fn` after every chat the sysop's hot keys run, in any key wait.
void AddOnChatEnd(std::function<void()> fn);

}  // namespace orv::api
