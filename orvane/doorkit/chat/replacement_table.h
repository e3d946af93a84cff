// Line chat's typed-text replacements: WORDWRAP.CFG in the system directory.
#pragma once

#include <array>

#include "orvane/util/text.h"

namespace orv {

struct ReplacementTable {
  static constexpr int kMost = 25;
  static constexpr int kEntryWidth = 45;
  std::array<Text, kMost> entries;  // each cut or padded to 45 characters
  int count = 0;
};

// Reads the table from `name`: a file that cannot be opened gives an empty
// table; a read that fails is the run-time error stop.
ReplacementTable LoadReplacementTable(const Text& name);
// SystemPath + "\WORDWRAP.CFG".
Text ReplacementTablePath();

// Word 1 of an entry in capitals and word 2, each "_" a blank.
Text ReplacementKey(const Text& entry);
Text ReplacementText(const Text& entry);

}  // namespace orv
