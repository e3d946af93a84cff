// What the door's end runs for a part of the API that was used (the store's
// node leaving): registered by that part, so a door that never uses it does
// not link it.
#pragma once

namespace orv::api {

void AtDoorClose(void (*fn)());
// Runs each registered function once, in the order registered.
void RunDoorClose();

}  // namespace orv::api
