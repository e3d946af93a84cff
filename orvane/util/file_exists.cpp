#include "orvane/util/file_exists.h"

#include <sys/stat.h>

#include "orvane/util/dos_path.h"

namespace orv {

bool FileExists(const Text& name) {
  if (name.Empty()) return false;
  bool found = false;
  struct stat st {};
  const std::string path = ResolveWrittenPath(DosPathAsWritten(name.View()), &found, &st);
  if (!found) return false;
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base[0] == '.') return false;
  // The lookup's lstat serves unless the name is a link (or came by case).
  if (st.st_mode == 0 || S_ISLNK(st.st_mode)) {
    if (stat(path.c_str(), &st) != 0) return false;
  }
  return S_ISREG(st.st_mode);
}

}  // namespace orv
