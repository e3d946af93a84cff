// Case-blind DOS path lookups served from one listing of a directory: what
// changes in the directory after it was read is seen at the next lookup.
#include "orvane/util/dos_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "orvane/platform/dos/dos_files.h"
#include "orvane/util/file_exists.h"
#include "tests/support/process_runner.h"

namespace orv {
namespace {

class DosPathListing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(Path("Board").c_str(), 0755), 0);
    test::WriteFile(Path("Board/LastCall.dat"), "x");
    Settle();
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  // The board directory last changed long ago, so a listing of it is kept
  // for as long as it stays unchanged.
  void Settle() const {
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("Board").c_str(), old, 0), 0);
  }
  std::string Dos(const std::string& name) const { return dir_.Path() + "\\BOARD\\" + name; }
  test::TempDir dir_;
};

TEST_F(DosPathListing, NamesAsWrittenInAnotherCaseAndMissing) {
  struct Case {
    const char* dos;
    const char* want;  // under the temporary directory
    bool exists;
  };
  const Case cases[] = {
      {"\\Board\\LastCall.dat", "/Board/LastCall.dat", true},
      {"\\BOARD\\LASTCALL.DAT", "/Board/LastCall.dat", true},
      {"\\board\\\\lastcall.DAT", "/Board/LastCall.dat", true},
      {"\\BOARD\\NEW.TXT", "/Board/NEW.TXT", false},
      {"\\NOWHERE\\LASTCALL.DAT", "/NOWHERE/LASTCALL.DAT", false},
      {"\\BOARD\\", "/Board/", false},  // a directory is no file
  };
  for (const Case& c : cases) {
    const std::string dos = dir_.Path() + c.dos;
    EXPECT_EQ(DosPathToLinux(dos), dir_.Path() + c.want) << c.dos;
    EXPECT_EQ(FileExists(Text(dos)), c.exists) << c.dos;
  }
}

TEST_F(DosPathListing, ANameSomeoneElseAddsOrTakesAwayIsSeenAtTheNextLookup) {
  // Both read the listing while the name is not there.
  EXPECT_EQ(DosPathToLinux(Dos("NEW.TXT")), Path("Board/NEW.TXT"));
  EXPECT_FALSE(FileExists(Text(Dos("NEW.TXT"))));
  test::WriteFile(Path("Board/New.txt"), "added");
  EXPECT_EQ(DosPathToLinux(Dos("NEW.TXT")), Path("Board/New.txt"));
  EXPECT_TRUE(FileExists(Text(Dos("NEW.TXT"))));

  Settle();
  EXPECT_EQ(DosPathToLinux(Dos("NEW.TXT")), Path("Board/New.txt"));
  ASSERT_EQ(std::remove(Path("Board/New.txt").c_str()), 0);
  EXPECT_EQ(DosPathToLinux(Dos("NEW.TXT")), Path("Board/NEW.TXT"));
  EXPECT_FALSE(FileExists(Text(Dos("NEW.TXT"))));
}

TEST_F(DosPathListing, AFileTheKitCreatesIsFoundInAnyCase) {
  EXPECT_FALSE(FileExists(Text(Dos("LOG1.TXT"))));  // the listing is read
  TextFile log;
  ASSERT_EQ(log.Create(Text(Dos("Log1.Txt"))), kDosOk);
  ASSERT_EQ(log.WriteLine("a line"), kDosOk);
  log.Close();
  EXPECT_EQ(DosPathToLinux(Dos("LOG1.TXT")), Path("Board/Log1.Txt"));
  EXPECT_TRUE(FileExists(Text(Dos("log1.txt"))));
  // A name in another case opens the file that is there.
  TextFile read;
  ASSERT_EQ(read.OpenRead(Text(Dos("LOG1.TXT"))), kDosOk);
  EXPECT_EQ(read.Path(), Path("Board/Log1.Txt"));
  // And a create in another case writes into it rather than beside it.
  RecordFile again;
  ASSERT_EQ(again.Create(Text(Dos("LOG1.TXT")), 1), kDosOk);
  EXPECT_EQ(again.Path(), Path("Board/Log1.Txt"));
}

TEST_F(DosPathListing, OpenNamesAFileAsWrittenOrInAnotherCase) {
  RecordFile file;
  ASSERT_EQ(file.Open(Text(Dos("LASTCALL.DAT")), 1), kDosOk);
  EXPECT_EQ(file.Path(), Path("Board/LastCall.dat"));
  EXPECT_EQ(file.Open(Text(Dos("MISSING.DAT")), 1), kDosFileNotFound);
  EXPECT_EQ(file.Open(Text(dir_.Path() + "\\NOWHERE\\X.DAT"), 1), kDosPathNotFound);
  EXPECT_EQ(file.Open(Text(dir_.Path() + "\\BOARD"), 1), kDosAccessDenied);
}

TEST_F(DosPathListing, ReadStartTakesWhatTheFileHolds) {
  struct Case {
    size_t bytes;
    size_t want;
  };
  for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{10, 10}, Case{25, 10}}) {
    test::WriteFile(Path("Board/Data.bin"), std::string(c.bytes, 'a'));
    RecordFile file;
    ASSERT_EQ(file.Open(Text(Dos("DATA.BIN")), 4), kDosOk);
    char data[10] = {};
    size_t got = 99;
    EXPECT_EQ(file.ReadStart(data, sizeof data, &got), kDosOk);
    EXPECT_EQ(got, c.want) << c.bytes;
    EXPECT_EQ(std::string(data, got), std::string(c.want, 'a'));
  }
  RecordFile closed;
  size_t got = 1;
  char data[4];
  EXPECT_EQ(closed.ReadStart(data, sizeof data, &got), kDosFileNotOpen);
  EXPECT_EQ(got, 0u);
}

}  // namespace
}  // namespace orv
