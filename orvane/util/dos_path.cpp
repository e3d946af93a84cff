/*
 * Rewrites a DOS path into a Linux one by choosing a root, then walking the components from left
 * to right. Each component is resolved inside the directory found so far, so a corrected spelling
 * carries into the lookups below it. The disk is only read, and a name that matches nothing stays
 * as written.
 */
#include "orvane/util/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>

namespace orv {
namespace {

// lstat does not follow links, so a dangling link still counts as present.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case.
std::string FindCaseless(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string DosPathToLinux(std::string_view dos_path) {
  std::string path(dos_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string root;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    // Clearing bit 20h makes the letter upper case: 'c' (63h) becomes 'C' (43h).
    char letter = static_cast<char>(path[0] & ~0x20);
    std::string var = std::string("ORVANE_DRIVE_") + letter;
    const char* mapped = std::getenv(var.c_str());
    root = (mapped != nullptr && *mapped != '\0') ? mapped : "/";
    // Components are appended directly to the root, so it must end in a slash.
    if (root.back() != '/') root += '/';
    path = path.substr(2);
    while (!path.empty() && path[0] == '/') path.erase(0, 1);
  } else if (!path.empty() && path[0] == '/') {
    root = "/";
    path.erase(0, 1);
  }
  std::string result = root;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) {
      // A trailing slash ends here, already kept in the result; doubled slashes inside the path
      // collapse.
      if (slash == path.size()) break;
      continue;
    }
    std::string dir = result;
    std::string candidate = dir + part;
    if (part != "." && part != ".." && !Exists(candidate)) {
      std::string match = FindCaseless(dir.empty() ? "." : dir, part);
      if (!match.empty()) candidate = dir + match;
    }
    result = candidate;
    if (slash < path.size()) result += '/';
  }
  return result;
}

}  // namespace orv
