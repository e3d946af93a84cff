// Hooks for the tests of the kit's state. Not installed.
#pragma once

namespace orv {

// Back to the state before startup.
void ResetKit();

}  // namespace orv
