// The capture file ORVCAP.<node> in the log directory.
#pragma once

#include <cstdint>

namespace orv {

// Opens `LogPath\ORVCAP.<number>` for appending when
// `LogPath\ORVCAP.<exists_number>` exists, else creates it; stops with a
// run-time error when it cannot.
void OpenCaptureFile(uint8_t number, uint8_t exists_number);
// The close's DOS error, for the callers that stop on it.
int CloseCaptureFile();

}  // namespace orv
