/*
 * Builds the events file's path from the home directory and the drop record's node number.
 */
#include "doorkit/supervision/events_file.h"

#include "doorkit/core/kit.h"
#include "util/numbers.h"

namespace orv {

Text EventsFileName() {
  return Config().HomePath() + "\\EVENTS." +
         IntToText(static_cast<int16_t>(Drop().DropNodeNumber()), 0);
}

}  // namespace orv
