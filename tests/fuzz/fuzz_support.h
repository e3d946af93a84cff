// Shared pieces of the fuzz targets: a property check that stops the run with
// a report, the kit as startup leaves it, a board directory of our own, and
// Terminate turned into an exception so a stop of the kit is a clean end.
#pragma once

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/process.h"

// A broken property is a finding: abort, so libFuzzer keeps the input. The
// summary goes where the sanitizers report, which stays open when the runs
// close the target's own standard error.
#define FUZZ_CHECK(cond)                                                           \
  do {                                                                             \
    if (!(cond)) {                                                                 \
      __sanitizer_report_error_summary("property broken: " #cond " at " __FILE__); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

namespace orv::fuzz {

// Takes bytes off the front of the input, for targets that need several
// pieces (a record, then a text ...).
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Left() const { return size_ - pos_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Up to `n` bytes.
  std::string Take(size_t n) {
    const size_t k = n < Left() ? n : Left();
    std::string s(reinterpret_cast<const char*>(data_ + pos_), k);
    pos_ += k;
    return s;
  }
  // Up to the next separator byte (0xFF 0xFE), or the rest.
  std::string Piece() {
    const std::string_view rest(reinterpret_cast<const char*>(data_ + pos_), Left());
    const size_t at = rest.find("\xFF\xFE");
    if (at == std::string_view::npos) return Take(Left());
    std::string s = Take(at);
    pos_ += 2;
    return s;
  }
  std::string Rest() { return Take(Left()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A blank kit with a session and the four (empty) string blocks, node 1.
void StartKit();
// After a run: no key left for the next, the real clock, no kit.
void EndRun();
// The process's own board directory, made once; ends in no slash.
const std::string& BoardDir();
// Writes `bytes` as `name` in the board directory (replacing it).
void WriteBoardFile(const std::string& name, std::string_view bytes);
void RemoveBoardFile(const std::string& name);
// Removes everything a run left in the board directory (subfolders too).
void ClearBoardDir();
// For targets that change directory: turns the corpus folders and the
// file-naming flags of libFuzzer's command line into absolute paths first,
// so they still name the same place afterwards. Call from
// LLVMFuzzerInitialize.
void AbsoluteCorpusPaths(int* argc, char*** argv);

}  // namespace orv::fuzz
