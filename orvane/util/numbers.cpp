/*
 * Converts between numbers and text and rounds doubles to whole numbers. The formatting calls
 * build on the two Append functions, which write into the caller's text, while RealToText rounds
 * first and then pads its own digits.
 */
#include "orvane/util/numbers.h"

#include <charconv>
#include <cstdio>

namespace orv {

// Accepts leading spaces, one sign, then decimal digits or '$' and hexadecimal ones: "-$10" gives
// -16. Empty input, a trailing space or any other character fails, and `*value` is written only on
// success.
bool TryTextToLong(const Text& text, int32_t* value) {
  int pos = 0;
  const int len = text.Length();
  while (pos < len && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < len && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  int base = 10;
  if (pos < len && text[pos] == '$') {
    base = 16;
    ++pos;
  }
  if (pos >= len) return false;
  int64_t acc = 0;
  for (; pos < len; ++pos) {
    char c = text[pos];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    acc = acc * base + digit;
    // Stopping here keeps `acc` within 32 bits before the next multiplication, so the 64-bit sum
    // cannot overflow however long the text is.
    if (acc > 0xFFFFFFFFLL) return false;
  }
  // Hexadecimal or decimal, the value must fit a 32-bit signed number.
  if (negative ? acc > 2147483648LL : acc > 2147483647LL) return false;
  *value = static_cast<int32_t>(negative ? -acc : acc);
  return true;
}

int16_t TextToInt(const Text& text) {
  int32_t value = 0;
  if (!TryTextToLong(text, &value)) return 0;
  // Keeps the low 16 bits instead of rejecting larger values: 40000 becomes -25536. Text that does
  // not parse gives 0.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

static Text RightAligned(const char* digits, int width) {
  Text t(digits);
  Text result;
  result.Append(width - t.Length(), ' ');
  return result + t;
}

// Digits by std::to_chars: the listing formats several numbers a row, and
// snprintf's format parsing cost more than the rest of the row.
void AppendLongText(Text* out, int32_t value, int width) {
  char digits[12];  // "-2147483648"
  // to_chars writes no terminating zero, so the length comes from the returned end pointer.
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const int count = static_cast<int>(end - digits);
  out->Append(width - count, ' ');
  out->Append(std::string_view(digits, static_cast<size_t>(count)));
}

// Two digits are the minimum, not a limit: 7 gives "07" and 123 gives "123".
void AppendTwoDigits(Text* out, uint16_t value) {
  if (value < 10) out->Append('0');
  char digits[6];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->Append(std::string_view(digits, static_cast<size_t>(end - digits)));
}

Text IntToText(int16_t value, int width) {
  return LongToText(value, width);
}

Text LongToText(int32_t value, int width) {
  Text t;
  AppendLongText(&t, value, width);
  return t;
}

namespace {

// From 2^52 on a double has no fraction.
constexpr double kNoFraction = 4503599627370496.0;

// The whole part and the fraction, exact below kNoFraction.
double WholePart(double value) {
  return static_cast<double>(static_cast<int64_t>(value));
}

}  // namespace

double RoundHalfAway(double value) {
  // Written as a negation so that NaN, like infinities and large values, returns unchanged before
  // the cast to int64_t, which could not hold them.
  if (!(__builtin_fabs(value) < kNoFraction)) return value;
  const double whole = WholePart(value);
  // Comparing the exact fraction avoids the error of adding 0.5 first, which would lift the double
  // just below 0.5 up to 1.
  const double fraction = value - whole;
  if (fraction >= 0.5) return whole + 1;
  if (fraction <= -0.5) return whole - 1;
  // A zero result keeps the sign of the input, so -0.3 gives -0.0.
  return whole == 0 ? __builtin_copysign(0.0, value) : whole;
}

double RoundHalfEven(double value) {
  if (!(__builtin_fabs(value) < kNoFraction)) return value;
  const double whole = WholePart(value);
  const double fraction = value - whole;
  const bool odd = (static_cast<int64_t>(whole) & 1) != 0;
  // A tie moves only from an odd whole part: 2.5 stays at 2, 3.5 goes to 4 and -3.5 to -4.
  if (fraction > 0.5 || (fraction == 0.5 && odd)) return whole + 1;
  if (fraction < -0.5 || (fraction == -0.5 && odd)) return whole - 1;
  return whole == 0 ? __builtin_copysign(0.0, value) : whole;
}

Text RealToText(double value, int width) {
  // The largest double has 309 digits before the point, so the buffer holds any value.
  char buf[400];
  // Rounded beforehand because "%.0f" settles ties to even by default: 2.5 would print as 2, not
  // 3.
  double rounded = RoundHalfAway(value);
  if (rounded == 0.0) rounded = 0.0;  // no "-0"
  std::snprintf(buf, sizeof buf, "%.0f", rounded);
  return RightAligned(buf, width);
}

Text TwoDigits(uint16_t value) {
  Text t;
  AppendTwoDigits(&t, value);
  return t;
}

}  // namespace orv
