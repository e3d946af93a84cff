/*
 * Does nothing when asked to load or to run an event.
 */
#include "doorkit/supervision/events.h"

namespace orv {

void LoadNextEvent() {}
void RunEvent() {}

}  // namespace orv
