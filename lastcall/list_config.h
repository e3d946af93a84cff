// The listing's own settings: colours and hidden callers from ORV-LIST.CFG.
#pragma once

#include <array>

#include "orvane/util/text.h"

namespace orv {

// Sixteen colour texts, COLOR1 to COLOR16, each put in front of what it colours.
struct ListColors {
  static constexpr int kCount = 16;
  static constexpr int kRoom = 15;
  std::array<Text, kCount> colors;

  // 1-based, as the keys are numbered; out of range gives an empty text.
  const Text& operator()(int n) const;
  void Set(int n, const Text& value);
};

// Callers left out of the listing, compared in capitals.
struct HiddenNames {
  static constexpr int kMax = 10;
  static constexpr int kRoom = 30;
  std::array<Text, kMax> names;
  int count = 0;

  // False once the table is full: later names are ignored.
  bool Add(const Text& name);
};

struct ListConfig {
  ListColors colors;
  HiddenNames hidden;
};

ListColors DefaultListColors();
bool IsHiddenName(const Text& name, const HiddenNames& hidden);

// Applies one line of the settings file.
void ApplyListConfigLine(const Text& line, ListConfig* config);
// Defaults, then the settings file `name` when it exists; a read error ends
// the reading with what was read so far in force.
ListConfig ReadListConfig(const Text& name);

}  // namespace orv
