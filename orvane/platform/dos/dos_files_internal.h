// How the file services open a name: one rule for record and text files.
#pragma once

#include <string>

namespace orv {

// Opens `path` with `flags` into `*fd` (-1 on failure); the DOS error, or
// kDosOk. Only regular files are opened, and a character device to write to.
int OpenPath(const std::string& path, int flags, int* fd);

}  // namespace orv
