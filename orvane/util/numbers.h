// Number <-> text conversions in the kit's decimal conventions.
#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

// Reads an optional sign and decimal digits or "$" and hex digits, after
// leading blanks. False for anything else (trailing blank included) or a value
// outside 32 bits.
bool TryTextToLong(const Text& text, int32_t* value);
// The low 16 bits of the value above; 0 when the text is no number.
int16_t TextToInt(const Text& text);
// Decimal, right-aligned in `width` columns; longer numbers keep all digits.
Text IntToText(int16_t value, int width);
Text LongToText(int32_t value, int width);
// Rounded to a whole number (halves away from zero), right-aligned.
Text RealToText(double value, int width);
// A whole number, halves away from zero (RoundHalfAway) or to the even
// neighbour (RoundHalfEven); not a number, the infinities and values too
// large to have a fraction stay as they are. Done here rather than by the
// maths library, which the door would otherwise load at every start.
double RoundHalfAway(double value);
double RoundHalfEven(double value);
// Two digits at least: 0..9 gain a leading zero.
Text TwoDigits(uint16_t value);

// The same texts appended to `out`, for rows and lines built in one buffer;
// the whole text is cut at 255 characters as a concatenation is.
void AppendLongText(Text* out, int32_t value, int width);
void AppendTwoDigits(Text* out, uint16_t value);

}  // namespace orv
