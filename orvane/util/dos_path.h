// DOS paths on Linux: backslashes become slashes, a drive letter maps through
// ORVANE_DRIVE_<X> (else "/"), and each component missing as written is looked
// up without regard to case, so a board copied from DOS keeps its names.
#pragma once

#include <string>
#include <string_view>

namespace orv {

std::string DosPathToLinux(std::string_view dos_path);

}  // namespace orv
