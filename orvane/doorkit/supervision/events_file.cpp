/*
 * Builds the events file path from the home directory and the node number, cut to 16 bits.
 */
#include "orvane/doorkit/supervision/events_file.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/util/numbers.h"

namespace orv {

Text EventsFileName() {
  return Config().HomePath() + "\\EVENTS." +
         IntToText(static_cast<int16_t>(Drop().DropNodeNumber()), 0);
}

}  // namespace orv
