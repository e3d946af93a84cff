/*
 * Turns a key code into its name by indexing a table, whose entries must stay in the order of
 * Key::Code.
 */
#include <array>
#include <cstddef>

#include "orvane/door/key.h"

namespace orv {

const char* KeyName(Key::Code code) {
  static constexpr std::array<const char*, 23> kNames = {
      "Char", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1",
      "F2",   "F3", "F4",   "F5",   "F6",    "F7",   "F8",  "F9",   "F10",  "F11", "F12"};
  const auto index = static_cast<size_t>(code);
  return index < kNames.size() ? kNames[index] : "?";
}

}  // namespace orv
