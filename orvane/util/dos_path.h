// DOS paths on Linux: backslashes become slashes, a drive letter maps through
// ORVANE_DRIVE_<X> (else "/"), and each component missing as written is looked
// up without regard to case, so a board copied from DOS keeps its names.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace orv {

std::string DosPathToLinux(std::string_view dos_path);

// The Linux path as written: slashes, drive and empty components done, no
// name looked up. What DosPathToLinux gives wherever every component exists.
std::string DosPathAsWritten(std::string_view dos_path);

// DosPathToLinux of a path already as written. `*found` tells whether the
// result names an entry; `*st` is its lstat when the name was taken as
// written (st_mode 0 when only a case-blind match found it).
std::string ResolveWrittenPath(const std::string& written, bool* found, struct stat* st);

// The kit created `path` (a name as DosPathToLinux gave it): a directory
// listing kept for the case-blind lookups learns it instead of being read
// again.
void NoteDosPathCreated(const std::string& path);

}  // namespace orv
