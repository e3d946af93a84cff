/*
 * Turns the settings file into a ListConfig by laying its lines over the default colours. Lines
 * apply in file order, so a later line for the same colour replaces the earlier one, while hidden
 * names collect until their table is full. IsHiddenName then answers from that table, ignoring
 * case.
 */
#include "lastcall/list_config.h"

#include "orvane/platform/dos/dos_files.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace orv {

const Text& ListColors::operator()(int n) const {
  // Static, so the reference handed back for a number out of range stays valid after the call.
  static const Text kNone;
  return n >= 1 && n <= kCount ? colors[static_cast<size_t>(n - 1)] : kNone;
}

void ListColors::Set(int n, const Text& value) {
  if (n >= 1 && n <= kCount) colors[static_cast<size_t>(n - 1)] = PadCut(value, kRoom, false);
}

bool HiddenNames::Add(const Text& name) {
  if (count >= kMax) return false;
  names[static_cast<size_t>(count++)] = PadCut(name, kRoom, false);
  return true;
}

ListColors DefaultListColors() {
  static const char* const kDefaults[ListColors::kCount] = {
      "@X02", "@X04", "@X04", "@X06", "@X01", "@X05", "@X07", "@X03",
      "@X07", "@X16", "@X07", "@X01", "@X02", "@X01", "@X03", "@X04"};
  ListColors colors;
  for (int n = 1; n <= ListColors::kCount; ++n) colors.Set(n, kDefaults[n - 1]);
  return colors;
}

bool IsHiddenName(const Text& name, const HiddenNames& hidden) {
  if (hidden.count <= 0) return false;  // most boards hide no one: no copy per row
  const Text upper = UpperCase(name);
  for (int i = 0; i < hidden.count && i < HiddenNames::kMax; ++i) {
    if (UpperCase(hidden.names[static_cast<size_t>(i)]) == upper) return true;
  }
  return false;
}

namespace {

// The colour number of a "COLORn" key, 0 for any other key.
int ColorKeyNumber(const Text& key) {
  for (int n = 1; n <= ListColors::kCount; ++n) {
    // The whole key has to match: COLOR16 gives 16, while COLOR17 matches nothing and gives 0,
    // which drops the line.
    if (key == Text("COLOR") + IntToText(static_cast<int16_t>(n), 0)) return n;
  }
  return 0;
}

}  // namespace

void ApplyListConfigLine(const Text& line, ListConfig* config) {
  if (line[0] == ';') return;
  const Text key = UpperCase(NthWord(line, 1));
  // Word 2 is the "=" and is not examined.
  const Text value = NthWord(line, 3);
  if (key == "HIDDEN") {
    // An eleventh name is dropped without stopping the reading, as the result of Add is not looked
    // at.
    config->hidden.Add(value);
  } else if (int n = ColorKeyNumber(key); n != 0) {
    config->colors.Set(n, value);
  }
}

ListConfig ReadListConfig(const Text& name) {
  ListConfig config;
  config.colors = DefaultListColors();
  if (!FileExists(name)) return config;
  TextFile file;
  if (file.OpenRead(name) != kDosOk) return config;
  Text line;
  while (file.ReadLine(&line)) {
    // Tested before the line is applied, so text from a failed read changes no setting.
    if (file.Error() != kDosOk) break;
    ApplyListConfigLine(line, &config);
  }
  file.Close();
  return config;
}

}  // namespace orv
