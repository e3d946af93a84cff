/*
 * Shows nothing and returns false whatever name it is given.
 */
#include "doorkit/files/display_file.h"

namespace orv {

bool DisplayFile(const Text&) { return false; }
bool DisplayFileRaw(const Text&) { return false; }

}  // namespace orv
