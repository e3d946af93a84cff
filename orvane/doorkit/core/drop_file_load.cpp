#include "orvane/doorkit/core/drop_file_load.h"

#include "orvane/doorkit/core/first_record.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

// Reads the first record of `name` into the drop record; false, leaving it
// as it was, when the file does not open or holds no whole record.
bool ReadDropRecord(const Text& name, DropFileRecord* into) {
  DropFileRecord record;
  if (!ReadFirstRecord(name, DropFileRecord::kSize, record.Data(), "the caller's data")) {
    return false;
  }
  *into = record;
  return true;
}

}  // namespace

void LoadDropFile() {
  DropFileRecord& drop = Drop();
  drop.Clear();
  const Text home = Config().HomePath();
  const Text node = IntToText(static_cast<int16_t>(Kit().NodeNumber), 0);
  ReadDropRecord(home + "\\ORVDOOR." + node, &drop);
  if (!Config().UseAltDropFile()) return;
  const Text alternative = home + "\\QTDOOR." + node;
  if (FileExists(alternative)) ReadDropRecord(alternative, &drop);
}

}  // namespace orv
