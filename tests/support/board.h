// A temporary board for end-to-end tests: configuration, drop file and
// string base of one node, written into a fresh directory, and the real door
// binary run on it with a fixed clock and no console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/system_config.h"
#include "tests/support/process_runner.h"
#include "tests/support/screen_dump.h"

namespace orv::test {

struct TestBoard {
  // An extra_env value that removes the variable instead of setting it.
  static inline const std::string kUnset = std::string("\0unset", 6);

  TempDir dir;   // the board's home
  int node = 1;  // file names; a test that changes it sets drop's DropNodeNumber too
  SystemConfigRecord config;
  DropFileRecord drop;
  std::map<int, std::string> strings;  // string base entries by number
  int string_records = 200;            // records STRS<lang>.<node> gets; 0: no file

  TestBoard();

  // CONFIG.<node>, ORVDOOR.<node> and STRS<language>.<node> (language from
  // the drop record, 1 when it is 0).
  void Write() const;
  std::string Path(const std::string& name) const;
  void WriteText(const std::string& name, const std::string& content) const;
  void AppendRecord(const std::string& name, const uint8_t* bytes, size_t size) const;
  template <typename Record>
  void AppendRecord(const std::string& name, const Record& record) const {
    AppendRecord(name, record.Data(), static_cast<size_t>(Record::kSize));
  }

  // ORVANE = the board, no console, the screen dump into the board, a fixed
  // clock at 2026-12-22T12:00:00.
  std::map<std::string, std::string> Env() const;
  // Runs the door binary with cwd = the board; extra_env adds to or replaces
  // Env() (kUnset removes a variable).
  RunResult Run(std::vector<std::string> args, std::map<std::string, std::string> extra_env = {},
                std::string stdin_bytes = "", std::vector<int> keep_fds = {}) const;
  std::string ScreenDumpPath() const { return Path("screen.dump"); }
  ScreenDump ReadScreenDump() const;
};

}  // namespace orv::test
