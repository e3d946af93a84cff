// Hooks for the tests of the port facade. Not installed.
#pragma once

namespace orv {

// Forgets the port chosen at open.
void ComResetForTests();

}  // namespace orv
