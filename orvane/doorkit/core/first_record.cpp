/*
 * Fetches one fixed-size record from the start of a file and turns an open or read failure into a
 * note for the sysop; clearing the buffer after a failure is left to the caller.
 */
#include "orvane/doorkit/core/first_record.h"

#include <string>

#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/dos_files.h"

namespace orv {

bool ReadFirstRecord(const Text& name, int size, uint8_t* into, const char* what) {
  RecordFile file;
  const std::string zeros = std::string("; ") + what + " read as zeros";
  if (const int err = file.Open(name, size); err != kDosOk) {
    SysopNote(file.Path() + ": " + DosErrorText(err) + zeros);
    return false;
  }
  if (file.Size() < 1 || file.Read(into) != kDosOk) {
    SysopNote(file.Path() + ": shorter than its " + std::to_string(size) + "-byte record" + zeros);
    return false;
  }
  return true;
}

}  // namespace orv
