/*
 * Gives the same answer for any conference number: empty texts and zeros.
 */
#include "doorkit/files/conferences.h"

namespace orv {

Text ConferenceName(uint8_t) { return {}; }
Text ConferenceDirectory(uint8_t) { return {}; }
uint8_t LastFileArea(uint8_t) { return 0; }
int16_t ConferencePosition(uint8_t) { return 0; }

}  // namespace orv
