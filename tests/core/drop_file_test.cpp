/*
 * Runs LoadDropFile against combinations of ORVDOOR.1 and QTDOOR.1 and checks which of the two
 * ends up in the record that Drop() returns. DropBytes builds a file image from a real
 * DropFileRecord, so the tests hold no offsets of their own. The user name tells the two files
 * apart, and the seconds value shows that more than the name was loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/core/drop_file_load.h"
#include "orvane/doorkit/core/kit.h"
#include "tests/core/core_fixture.h"

namespace orv::test {
namespace {

using LoadDropFileTest = CoreFixture;

std::string DropBytes(const char* name, size_t size = DropFileRecord::kSize) {
  DropFileRecord r;
  r.SetUserName(name);
  r.SetSecondsLeft(1234);
  std::string bytes(reinterpret_cast<const char*>(r.Data()), DropFileRecord::kSize);
  // A smaller size cuts off the record's end and a larger one adds zero bytes, so kSize + 7 is one
  // whole record followed by seven zeros.
  bytes.resize(size, '\0');
  return bytes;
}

struct ChoiceCase {
  const char* label;
  const char* board;        // ORVDOOR.1 name, nullptr: no file
  const char* alternative;  // QTDOOR.1 name, nullptr: no file
  size_t alternative_size;
  bool use_alternative;
  const char* expected;  // empty: record all zero
};

TEST_F(LoadDropFileTest, ChoiceBetweenTheTwoFiles) {
  const ChoiceCase cases[] = {
      {"both, alternative on", "Board", "Alt", DropFileRecord::kSize, true, "Alt"},
      {"both, alternative off", "Board", "Alt", DropFileRecord::kSize, false, "Board"},
      {"only alternative, on", nullptr, "Alt", DropFileRecord::kSize, true, "Alt"},
      {"only alternative, off", nullptr, "Alt", DropFileRecord::kSize, false, ""},
      {"short alternative is ignored", "Board", "Alt", 1000, true, "Board"},
      {"longer files: first record", "Board", "Alt", DropFileRecord::kSize + 7, true, "Alt"},
      {"none", nullptr, nullptr, 0, true, ""},
  };
  for (const ChoiceCase& c : cases) {
    // gtest calls SetUp once per test, so each further case has to call it again. The two removals
    // then make a nullptr in the table really mean that the file is absent.
    SetUp();
    std::remove((dir_ / "ORVDOOR.1").c_str());
    std::remove((dir_ / "QTDOOR.1").c_str());
    if (c.board) WriteFile(dir_ / "ORVDOOR.1", DropBytes(c.board));
    if (c.alternative) WriteFile(dir_ / "QTDOOR.1", DropBytes(c.alternative, c.alternative_size));
    Config().SetUseAltDropFile(c.use_alternative);
    // No case expects this name, so a load that leaves the old record in place fails even where
    // the expected record is empty.
    Drop().SetUserName("stale");
    LoadDropFile();
    EXPECT_EQ(Drop().UserName().Str(), c.expected) << c.label;
    EXPECT_EQ(Drop().SecondsLeft(), *c.expected ? 1234 : 0) << c.label;
  }
}

TEST_F(LoadDropFileTest, DropFileOf1000BytesLeavesTheRecordZero) {
  WriteFile(dir_ / "ORVDOOR.1", DropBytes("Short", 1000));
  LoadDropFile();
  const DropFileRecord& d = Drop();
  for (int i = 0; i < DropFileRecord::kSize; ++i) {
    // ASSERT stops at the first byte that is not zero instead of reporting each later one too.
    ASSERT_EQ(d.Data()[i], 0) << "byte " << i;
  }
}

}  // namespace
}  // namespace orv::test
