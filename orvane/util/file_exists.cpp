/*
 * Resolves the name through DosPathToLinux first, then tests the last component and the file type;
 * stat follows links, so a link counts by its target.
 */
#include "orvane/util/file_exists.h"

#include <sys/stat.h>

#include "orvane/util/dos_path.h"

namespace orv {

bool FileExists(const Text& name) {
  if (name.Empty()) return false;
  std::string path = DosPathToLinux(name.View());
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base[0] == '.') return false;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace orv
