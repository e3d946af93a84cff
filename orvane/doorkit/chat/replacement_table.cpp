/*
 * Loads line chat's replacement entries from a text file and splits an entry into its key and its
 * replacement. Entries stay as padded lines in the table and are split at each use.
 */
#include "orvane/doorkit/chat/replacement_table.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

Text Blanks(Text text) {
  Text out;
  for (int i = 0; i < text.Length(); ++i) out += text[i] == '_' ? ' ' : text[i];
  return out;
}

}  // namespace

ReplacementTable LoadReplacementTable(const Text& name) {
  ReplacementTable table;
  if (!FileExists(name)) return table;
  TextFile file;
  if (file.OpenRead(name) != kDosOk) return table;
  Text line;
  while (table.count < ReplacementTable::kMost) {
    const bool got = file.ReadLine(&line);
    // Checked before got, so that a failed read is not taken for the end of the file.
    if (file.Error() != kDosOk) RunError(file.Error(), Text(file.Path()));
    // The first empty line ends the table, even if more lines follow.
    if (!got || line.Empty()) break;
    table.entries[static_cast<size_t>(table.count++)] =
        PadCut(line, ReplacementTable::kEntryWidth, true);
  }
  file.Close();
  return table;
}

Text ReplacementTablePath() {
  return Config().SystemPath() + "\\WORDWRAP.CFG";
}

Text ReplacementKey(const Text& entry) {
  // The word is split off before "_" becomes a blank, so "be_right" stays one word and gives "BE
  // RIGHT".
  return Blanks(UpperCase(NthWord(entry, 1)));
}

Text ReplacementText(const Text& entry) {
  return Blanks(NthWord(entry, 2));
}

}  // namespace orv
