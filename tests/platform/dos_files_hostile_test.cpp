// Board files that are no files: a FIFO, a device, a missing directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/small_file.h"
#include "tests/support/process_runner.h"

namespace orv {
namespace {

using test::TempDir;

// Opens the FIFO's far end after a while and closes it again, so an open
// that blocks on the FIFO comes back instead of hanging the test.
class FifoRescuer {
 public:
  explicit FifoRescuer(std::string path)
      : thread_([path] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1500));
          for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
            const int fd = ::open(path.c_str(), flags);
            if (fd >= 0) ::close(fd);
          }
        }) {}
  ~FifoRescuer() { thread_.join(); }

 private:
  std::thread thread_;
};

TEST(HostileFiles, FifoIsAMissingFileAndNeverBlocks) {
  TempDir dir;
  const std::string fifo = dir / "ORVDOOR.1";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FifoRescuer rescuer(fifo);
  const auto start = std::chrono::steady_clock::now();
  RecordFile record;
  EXPECT_EQ(record.Open(Text(fifo), 16), kDosFileNotFound);
  EXPECT_EQ(record.Open(Text(fifo), 16, true), kDosFileNotFound);
  TextFile text;
  EXPECT_EQ(text.OpenRead(Text(fifo)), kDosFileNotFound);
  EXPECT_EQ(text.Append(Text(fifo)), kDosFileNotFound);
  EXPECT_FALSE(record.IsOpen());
  EXPECT_FALSE(text.IsOpen());
  // Every refusal came at once, long before the rescuer opened the far end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST(HostileFiles, DeviceIsNoBoardFileToRead) {
  RecordFile record;
  EXPECT_EQ(record.Open("/dev/zero", 16), kDosFileNotFound);
  TextFile text;
  EXPECT_EQ(text.OpenRead("/dev/zero"), kDosFileNotFound);
  // Written to, a character device is allowed: a sysop's /dev/null log.
  EXPECT_EQ(text.Append("/dev/null"), kDosOk);
  EXPECT_EQ(text.Write("dropped"), kDosOk);
  EXPECT_EQ(text.Close(), kDosOk);
}

TEST(HostileFiles, MissingDirectoryIsPathNotFound) {
  TempDir dir;
  test::WriteFile(dir / "PLAIN", "x");
  struct Case {
    std::string name;
    int want;
  } cases[] = {
      {dir / "NOFILE.DAT", kDosFileNotFound},
      {dir / "NODIR/NOFILE.DAT", kDosPathNotFound},
      {dir / "NODIR/DEEPER/NOFILE.DAT", kDosPathNotFound},
      {dir / "PLAIN/NOFILE.DAT", kDosPathNotFound},  // a file where a directory should be
  };
  for (const Case& c : cases) {
    RecordFile record;
    EXPECT_EQ(record.Open(Text(c.name), 16), c.want) << c.name;
    TextFile text;
    EXPECT_EQ(text.OpenRead(Text(c.name)), c.want) << c.name;
    EXPECT_EQ(text.Append(Text(c.name)), c.want) << c.name;
    if (c.want == kDosPathNotFound) {
      EXPECT_EQ(text.Create(Text(c.name)), c.want) << c.name;
      EXPECT_EQ(record.Create(Text(c.name), 16), c.want) << c.name;
    }
  }
}

TEST(HostileFiles, RegularFilesStillOpenAsBefore) {
  TempDir dir;
  test::WriteFile(dir / "DATA", std::string(32, 'a'));
  RecordFile record;
  ASSERT_EQ(record.Open(Text(dir / "DATA"), 16), kDosOk);
  EXPECT_EQ(record.Size(), 2);
  char buf[16];
  EXPECT_EQ(record.Read(buf), kDosOk);
  TextFile text;
  ASSERT_EQ(text.OpenRead(Text(dir / "DATA")), kDosOk);
  Text line;
  EXPECT_TRUE(text.ReadLine(&line));
  EXPECT_EQ(line.Length(), 32);
  EXPECT_EQ(text.OpenRead(Text(dir.Path())), kDosAccessDenied);
}

// A file's start read in one go gives what an open and ReadStart give: the
// bytes of a plain file in any case of its name, whatever its length; what
// is no plain file is refused as the open refuses it, never waited on.
TEST(HostileFiles, ReadFileStartAnswersAsOpenAndReadStart) {
  TempDir dir;
  test::WriteFile(dir / "EXACT.DAT", std::string(16, 'e'));
  test::WriteFile(dir / "SHORT.DAT", std::string(5, 's'));
  test::WriteFile(dir / "LONGER.DAT", std::string(40, 'l'));
  test::WriteFile(dir / "EMPTY.DAT", "");
  test::WriteFile(dir / "Mixed.Dat", std::string(16, 'm'));
  test::WriteFile(dir / "PLAIN", "x");
  ASSERT_EQ(::mkfifo((dir / "FIFO.DAT").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir / "DIR.DAT").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "ZERO.DAT").c_str()), 0);
  // Only a read that waited on the FIFO would meet the rescuer.
  FifoRescuer rescuer(dir / "FIFO.DAT");
  struct Case {
    std::string name;
    int want;
    bool opened;
    std::string bytes;
  } cases[] = {
      {dir / "EXACT.DAT", kDosOk, true, std::string(16, 'e')},
      {dir / "SHORT.DAT", kDosOk, true, std::string(5, 's')},
      {dir / "LONGER.DAT", kDosOk, true, std::string(16, 'l')},
      {dir / "EMPTY.DAT", kDosOk, true, ""},
      {dir / "MIXED.DAT", kDosOk, true, std::string(16, 'm')},
      {dir / "NOFILE.DAT", kDosFileNotFound, false, ""},
      {dir / "NODIR/NOFILE.DAT", kDosPathNotFound, false, ""},
      {dir / "PLAIN/NOFILE.DAT", kDosPathNotFound, false, ""},
      {dir / "FIFO.DAT", kDosFileNotFound, false, ""},
      {dir / "DIR.DAT", kDosAccessDenied, false, ""},
      {dir / "ZERO.DAT", kDosFileNotFound, false, ""},
      {"/dev/null", kDosFileNotFound, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char data[16];
    size_t got = 99;
    bool opened = !c.opened;
    EXPECT_EQ(ReadFileStart(Text(c.name), data, sizeof data, &got, &opened), c.want);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(std::string(data, c.opened ? got : 0), c.bytes);
    if (!c.opened) {
      EXPECT_EQ(got, 0u);
      // The same refusal as the open it stands for.
      RecordFile record;
      EXPECT_EQ(record.Open(Text(c.name), 16), c.want);
    }
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A small file read whole at every size around its buffers, refused past the
// limit; the bytes wiped where they lie by their owner.
TEST(SmallFile, ReadWholeAtEverySizeAndWipedInPlace) {
  TempDir dir;
  constexpr size_t kMost = 8192;
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, kMost}) {
    SCOPED_TRACE(size);
    std::string content;
    for (size_t i = 0; i < size; ++i) content.push_back(static_cast<char>('A' + i % 26));
    test::WriteFile(dir / "f", content);
    std::string bytes = "left over", why;
    ASSERT_TRUE(ReadSmallFile(dir / "f", kMost, &bytes, &why)) << why;
    EXPECT_TRUE(bytes == content);
  }
  test::WriteFile(dir / "f", std::string(kMost + 1, 'x'));
  std::string bytes, why;
  EXPECT_FALSE(ReadSmallFile(dir / "f", kMost, &bytes, &why));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(why.rfind("too large", 0), 0u) << why;

  std::string secret = "HUNTER2 and more than a short string holds";
  const char* where = secret.data();
  const size_t n = secret.size();
  { const WipedOnExit wipe(&secret); }
  EXPECT_EQ(secret.size(), n);
  EXPECT_EQ(std::string(where, n), std::string(n, '\0'));
}

}  // namespace
}  // namespace orv
