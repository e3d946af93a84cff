#include "orvane/doorkit/core/capture.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {
Text CaptureName(uint8_t number) {
  return Config().LogPath() + "\\ORVCAP." + IntToText(static_cast<int16_t>(number), 0);
}
}  // namespace

void OpenCaptureFile(uint8_t number, uint8_t exists_number) {
  const Text name = CaptureName(number);
  TextFile& capture = Kit().Capture;
  int err = FileExists(CaptureName(exists_number)) ? capture.Append(name) : capture.Create(name);
  // The exists test may name another file; append then falls back to create.
  if (err == kDosFileNotFound) err = capture.Create(name);
  if (err != kDosOk) RunError(err, name);
}

int CloseCaptureFile() {
  return Kit().Capture.Close();
}

}  // namespace orv
