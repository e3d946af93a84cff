#include "tests/fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "platform/console.h"
#include "platform/screen.h"
#include "tests/support/test_kit.h"
#include "util/clock.h"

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

// The board's files are flat: remove them, then the directory.
void RemoveBoardDir() {
  const std::string& dir = BoardDir();
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") unlink((dir + "/" + name).c_str());
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}

}  // namespace

const std::string& BoardDir() {
  // Never destroyed: the removal at exit still needs it.
  static const std::string& dir = *new std::string([] {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/orv-fuzz-XXXXXX";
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

}  // namespace orv::fuzz
