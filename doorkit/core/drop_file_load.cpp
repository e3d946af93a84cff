#include "doorkit/core/drop_file_load.h"

#include <string>

#include "doorkit/core/kit.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "util/file_exists.h"
#include "util/numbers.h"

namespace orv {
namespace {

// Reads the first record of `name` into the drop record; false when the file
// does not open or holds no whole record.
// A missing or short file leaves the caller's data as zeros; the sysop
// learns why on standard error.
bool ReadDropRecord(const Text& name, DropFileRecord* into) {
  RecordFile file;
  if (const int err = file.Open(name, DropFileRecord::kSize); err != kDosOk) {
    SysopNote(file.Path() + ": " + DosErrorText(err) + "; the caller's data read as zeros");
    return false;
  }
  DropFileRecord record;
  if (file.Size() < 1 || file.Read(record.Data()) != kDosOk) {
    SysopNote(file.Path() + ": shorter than its " + std::to_string(DropFileRecord::kSize) +
              "-byte record; the caller's data read as zeros");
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
