// The node file on a full disk: the board keeps seeing the old record, never
// an empty or half-written one.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "doorkit/core/kit.h"
#include "doorkit/files/node_status.h"
#include "tests/support/process_runner.h"

namespace orv {
namespace {

// Files may grow to `bytes` at most while it lives: a disk that is full.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = SIG_DFL;
};

TEST(NodeStatusFullDisk, OldRecordStaysWhenTheNewOneCannotBeWritten) {
  test::TempDir dir;
  ResetKit();
  Kit().NodeNumber = 2;
  Config().SetHomePath(Text(dir.Path()));
  Drop().SetUserName("First Caller");
  WriteNodeStatus(1, "in the door");
  const std::string before = test::ReadFile(dir / "NODE.2");
  ASSERT_EQ(before.size(), size_t{NodeStatusRecord::kSize});

  Drop().SetUserName("Second Caller");
  {
    const FileSizeLimit full(40);  // less than one record
    WriteNodeStatus(0, "");
  }
  EXPECT_EQ(test::ReadFile(dir / "NODE.2"), before);
  // Nothing is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);

  // With room again the new record replaces the old one whole.
  WriteNodeStatus(0, "");
  const std::string after = test::ReadFile(dir / "NODE.2");
  ASSERT_EQ(after.size(), size_t{NodeStatusRecord::kSize});
  EXPECT_NE(after.find("Second Caller"), std::string::npos);
  ResetKit();
}

}  // namespace
}  // namespace orv
