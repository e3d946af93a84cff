/*
 * Checks the node status file byte for byte on a real temporary directory. The fixture fills the
 * global kit, config and drop records for node 4, WriteNodeStatus turns them into NODE.4, and
 * ReadBack loads that file into a record for the expectations. Because those records are global,
 * they are reset before and after each test. The parameterized cases repeat the write with
 * something already at the temporary name.
 */
#include "orvane/doorkit/core/testing.h"
#include "orvane/doorkit/files/node_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "orvane/doorkit/core/kit.h"
#include "tests/support/process_runner.h"

namespace orv {
namespace {

class NodeStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKit();
    Kit().NodeNumber = 4;
    Config().SetHomePath(Text(dir_.Path() + "\\"));
    Config().SetBaudRate(38400);
    Drop().SetUserName("Ada Lovelace");
    Drop().SetUserLocation("London");
    // Four different bytes, so a swapped or cut value cannot compare equal.
    Drop().SetNodeRecordValueB(0x01020304);
    Drop().SetWho1Flag(true);
    Drop().SetSecondsLeft(-5);
    Drop().SetNodeRecordValueA(77);
    Drop().SetConferenceNumber(300);
    Drop().SetNodeRecordByte(9);
  }
  void TearDown() override { ResetKit(); }

  // The copy stops at 106 bytes, but size gets the file's real length, so callers must check it to
  // notice a longer or shorter file.
  NodeStatusRecord ReadBack(size_t* size) {
    const std::string bytes = test::ReadFile(dir_ / "NODE.4");
    *size = bytes.size();
    NodeStatusRecord record;
    std::memcpy(record.Data(), bytes.data(), std::min(bytes.size(), size_t{106}));
    return record;
  }

  test::TempDir dir_;
};

TEST_F(NodeStatusTest, WritesEveryField) {
  WriteNodeStatus(17, std::string(30, 'a'));
  size_t size = 0;
  const NodeStatusRecord r = ReadBack(&size);
  EXPECT_EQ(size, 106u);
  EXPECT_EQ(r.UserName().Str(), "Ada Lovelace");
  EXPECT_EQ(r.UserLocation().Str(), "London");
  EXPECT_EQ(r.NodeRecordValueB(), 0x01020304);
  EXPECT_EQ(r.BaudRate(), 38400);
  EXPECT_EQ(r.Who1Flag(), 1);
  EXPECT_EQ(r.Status(), 17);
  EXPECT_EQ(r.Activity().Str(), std::string(20, 'a'));  // cut to the field
  EXPECT_EQ(r.SecondsLeft(), -5);
  EXPECT_EQ(r.NodeRecordValueA(), 77);
  EXPECT_EQ(r.ConferenceNumber(), 300);
  EXPECT_EQ(r.NodeRecordByte(), 9);
  // Bytes after a text are zero.
  EXPECT_EQ(r.Data()[0 + 1 + 12], 0);
  // The location's length byte is at 31 and London fills 32 to 37, so 38 is the first byte past
  // the text.
  EXPECT_EQ(r.Data()[31 + 1 + 6], 0);
}

TEST_F(NodeStatusTest, RewrittenWhole) {
  WriteNodeStatus(17, "chatting with sysop");
  Drop().SetUserName("Bo");
  WriteNodeStatus(0, "");
  size_t size = 0;
  const NodeStatusRecord r = ReadBack(&size);
  EXPECT_EQ(size, 106u);
  EXPECT_EQ(r.Status(), 0);
  EXPECT_EQ(r.Activity().Str(), "");
  // Offset 72 holds the length and 73 the first character. A zero length alone would make
  // Activity() read as empty even with the old "c" still there.
  EXPECT_EQ(r.Data()[72 + 1], 0);  // nothing of the first activity is left
  EXPECT_EQ(r.UserName().Str(), "Bo");
}

TEST_F(NodeStatusTest, UnwritableDirectoryIsSilent) {
  Config().SetHomePath(Text(dir_ / "missing\\deeper"));
  WriteNodeStatus(0, "");
  EXPECT_FALSE(test::PathExists(dir_ / "missing"));
}

// What stands at the temporary name NODE.4$ before the write: whatever it
// is, the node file gets the new record and nothing else is touched.
struct LeftoverCase {
  // Also becomes the test's name suffix, so it must be unique and hold no spaces or punctuation.
  const char* what;
  bool link;  // a symbolic link to a victim file, else a stale regular file
};

class NodeStatusLeftoverTest : public NodeStatusTest,
                               public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(NodeStatusLeftoverTest, NewRecordWrittenAndNothingElseTouched) {
  const std::string victim = dir_ / "victim";
  const std::string victim_bytes = "not the node file";
  test::WriteFile(victim, victim_bytes);
  if (GetParam().link) {
    ASSERT_EQ(symlink(victim.c_str(), (dir_ / "NODE.4$").c_str()), 0);
  } else {
    // Longer than a record, so reusing the file without truncating it would show as 300 bytes
    // instead of 106.
    test::WriteFile(dir_ / "NODE.4$", std::string(300, 'x'));
  }

  WriteNodeStatus(5, "reading");
  size_t size = 0;
  const NodeStatusRecord r = ReadBack(&size);
  EXPECT_EQ(size, 106u);
  EXPECT_EQ(r.Status(), 5);
  EXPECT_EQ(r.UserName().Str(), "Ada Lovelace");
  EXPECT_EQ(test::ReadFile(victim), victim_bytes);
  struct stat st {};
  // lstat does not follow links, so a NODE.4 that had become a link to the victim would fail the
  // regular file check.
  EXPECT_EQ(lstat((dir_ / "NODE.4").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));  // the file itself, not a link
  EXPECT_FALSE(test::PathExists(dir_ / "NODE.4$"));
  EXPECT_NE(lstat((dir_ / "NODE.4$").c_str(), &st), 0);
}

INSTANTIATE_TEST_SUITE_P(Leftovers, NodeStatusLeftoverTest,
                         ::testing::Values(LeftoverCase{"LinkToVictim", true},
                                           LeftoverCase{"StaleTempFile", false}),
                         [](const auto& test_case) { return std::string(test_case.param.what); });

}  // namespace
}  // namespace orv
