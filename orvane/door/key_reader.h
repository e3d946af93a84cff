// One key event for the API's input functions, built on the kit's key wait.
#pragma once

#include <optional>

#include "orvane/door/key.h"

namespace orv::api {

struct KeyEvent {
  std::optional<Key> key;  // none: a hot key was acted on, or a sequence dropped
  bool chat = false;       // a sysop chat ran; `key` is its CR
};

// Waits for the next event when `wait`, else answers an empty one at once
// when neither side has a key. Supervision runs as in the kit's GetKey.
KeyEvent ReadKeyEvent(bool wait);

}  // namespace orv::api
