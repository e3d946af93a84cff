#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/orvboard/commands.h"

namespace orv::board {

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "orvboard: cannot read %s\n", path.c_str());
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  *bytes = s.str();
  return true;
}

}  // namespace orv::board
