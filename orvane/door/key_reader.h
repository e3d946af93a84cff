// One key event for the API's input functions, built on the kit's key wait.
#pragma once

#include <optional>
#include <string_view>

#include "orvane/door/key.h"

namespace orv::api {

struct KeyEvent {
  std::optional<Key> key;  // none: a hot key was acted on, or a sequence dropped
  bool chat = false;       // a sysop chat ran; `key` is its CR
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

}  // namespace orv::api
