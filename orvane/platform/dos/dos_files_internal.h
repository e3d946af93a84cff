// How the file services open a name: one rule for record and text files.
#pragma once

#include <string>

#include "orvane/util/text.h"

namespace orv {

// Opens `path` with `flags` into `*fd` (-1 on failure); the DOS error, or
// kDosOk. Only regular files are opened, and a character device to write to.
int OpenPath(const std::string& path, int flags, int* fd);

// OpenPath of a DOS or Linux name; `*path` the Linux path it opened (or
// tried last). Without `check_kind` (reading only) anything there is opened
// and its kind is for the caller to tell from the read.
int OpenDosName(const Text& name, int flags, int* fd, std::string* path, bool check_kind = true);

}  // namespace orv
