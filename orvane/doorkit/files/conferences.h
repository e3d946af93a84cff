/*
 * Lookups keyed by a one-byte conference number, each handing its result back by value.
 */
#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

Text ConferenceName(uint8_t conference);
Text ConferenceDirectory(uint8_t conference);
uint8_t LastFileArea(uint8_t conference);
int16_t ConferencePosition(uint8_t conference);

}  // namespace orv
