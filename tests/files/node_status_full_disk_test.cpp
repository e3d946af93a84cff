// The node file on a full disk: the board keeps seeing the old record, never
// an empty or half-written one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/files/node_status.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process_runner.h"

namespace orv {
namespace {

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
    const test::FileSizeLimit full(40);  // less than one record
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
