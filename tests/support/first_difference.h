// Where two byte strings first part, with a little of each around it (other
// than printable ASCII as \xNN), for a recorded fixture that no longer holds;
// and a fixture file recorded anew or checked against the bytes now.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/process_runner.h"

namespace orv::test {

inline std::string FirstDifference(const std::string& want, const std::string& got) {
  size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  auto around = [at](const std::string& s) {
    const size_t from = at < 20 ? 0 : at - 20;
    std::string shown;
    for (char c : s.substr(from, 40)) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 32 || b >= 127) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        shown += hex;
      } else {
        shown += c;
      }
    }
    return shown;
  };
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(want.size()) +
         " (got " + std::to_string(got.size()) + ")\n  recorded: " + around(want) +
         "\n  now:      " + around(got);
}

// `bytes` written to `path` when recording, else the fixture there must
// hold them; `kind` names the part in the failure.
inline void RecordOrExpectFixture(const std::string& path, const std::string& kind,
                                  const std::string& bytes, bool record) {
  if (record) {
    WriteFile(path, bytes);
    return;
  }
  ASSERT_TRUE(PathExists(path)) << path;
  const std::string want = ReadFile(path);
  EXPECT_TRUE(want == bytes) << kind << ": " << FirstDifference(want, bytes);
}

}  // namespace orv::test
