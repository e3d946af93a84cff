// A table row's name as a test name: its letters and digits only.
#pragma once

#include <cctype>
#include <string>

namespace orv::test {

inline std::string CaseName(const char* words) {
  std::string name;
  for (const char* p = words; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name.push_back(*p);
  }
  return name;
}

}  // namespace orv::test
