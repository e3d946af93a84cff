/*
 * Gives the fuzz targets a fresh kit and a directory of their own for board files. The directory
 * is made on the first call of BoardDir, which the file helpers go through, and is removed at
 * exit. A failure to make it or to write a file aborts the process. AbsoluteCorpusPaths must run
 * before a target changes directory, because it resolves names against the current one.
 */
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/test_kit.h"
#include "orvane/util/clock.h"

namespace orv::fuzz {

void StartKit() {
  test::StartTestKit();
  Kit().NodeNumber = 1;
  SetTerminateThrowsForTests(true);
}

void EndRun() {
  while (ConsoleKeyPressed()) ConsoleReadKey();
  ClockReset();
  ResetKit();
}

namespace {

// Everything in the board directory, then the directory.
void RemoveBoardDir() {
  // The error code keeps a failed removal from throwing during exit.
  std::error_code ec;
  std::filesystem::remove_all(BoardDir(), ec);
}

}  // namespace

const std::string& BoardDir() {
  // Never destroyed: the removal at exit still needs it.
  static const std::string& dir = *new std::string([] {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/orv-fuzz-XXXXXX";
    // mkdtemp writes the chosen name over the six X in templ, so they must come last and the
    // buffer must be writable.
    if (mkdtemp(templ.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit(RemoveBoardDir);
    return templ;
  }());
  return dir;
}

void WriteBoardFile(const std::string& name, std::string_view bytes) {
  const std::string path = BoardDir() + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  size_t done = 0;
  // write may take fewer bytes than asked, so the rest is sent from done on. Empty input skips the
  // loop and leaves an empty file.
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void RemoveBoardFile(const std::string& name) {
  unlink((BoardDir() + "/" + name).c_str());
}

void ClearBoardDir() {
  std::error_code ec;
  // Only the contents go, so the path BoardDir returns still names a directory for the next run.
  for (const auto& entry : std::filesystem::directory_iterator(BoardDir(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

void AbsoluteCorpusPaths(int* argc, char*** argv) {
  // Kept for the whole run: libFuzzer holds on to argv.
  static std::vector<std::string>& args = *new std::vector<std::string>;
  static std::vector<char*>& pointers = *new std::vector<char*>;
  const auto absolute = [](const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
  };
  static const char* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict="};
  for (int i = 0; i < *argc; ++i) {
    std::string a = (*argv)[i];
    if (i > 0 && !a.empty() && a[0] != '-') {
      a = absolute(a);
    } else {
      for (const char* flag : kPathFlags) {
        const std::string f = flag;
        // Run from /w, -dict=a.txt becomes -dict=/w/a.txt.
        if (a.compare(0, f.size(), f) == 0) a = f + absolute(a.substr(f.size()));
      }
    }
    args.push_back(a);
  }
  // Pointers are taken only once args is complete, because a growing vector moves its strings and
  // earlier pointers would dangle.
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();
}

}  // namespace orv::fuzz
