// A missing or short board file still runs on zeros, but the sysop finds a
// line on standard error naming the file and what was wrong with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/board.h"

namespace orv::test {
namespace {

class MissingFileNotes : public ::testing::Test {
 protected:
  MissingFileNotes() {
    board_.WriteText("BBS1.DAT", "");
    board_.WriteText("LASTCALL.DAT", "");
  }
  // A short file: the first bytes of what the board wrote.
  void Shorten(const std::string& name, size_t bytes) {
    board_.WriteText(name, ReadFile(board_.Path(name)).substr(0, bytes));
  }
  bool ErrSays(const RunResult& r, const std::string& text) const {
    return r.err.find(text) != std::string::npos;
  }
  TestBoard board_;
};

TEST_F(MissingFileNotes, ShortConfigurationIsNamed) {
  board_.Write();
  Shorten("CONFIG.1", 100);
  const RunResult r = board_.Run({"1"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The behaviour stays: no home directory, so no statistics file.
  EXPECT_TRUE(ErrSays(r, "\\BBS1.DAT not found !")) << r.err;
  EXPECT_TRUE(ErrSays(r, board_.Path("CONFIG.1") +
                             ": shorter than its 10000-byte record; the node's settings read as "
                             "zeros"))
      << r.err;
}

TEST_F(MissingFileNotes, MissingOrShortDropFileIsNamed) {
  struct Case {
    const char* what;
    bool remove;
    std::string note;
  } cases[] = {
      {"missing", true, ": file not found; the caller's data read as zeros"},
      {"short", false, ": shorter than its "},
  };
  for (const Case& c : cases) {
    board_.Write();
    if (c.remove) {
      std::remove(board_.Path("ORVDOOR.1").c_str());
    } else {
      Shorten("ORVDOOR.1", 10);
    }
    const RunResult r = board_.Run({"1"});
    ASSERT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
    EXPECT_TRUE(ErrSays(r, "Usertime expired")) << c.what << r.err;
    EXPECT_TRUE(ErrSays(r, board_.Path("ORVDOOR.1") + c.note)) << c.what << r.err;
  }
}

TEST_F(MissingFileNotes, GoodFilesGiveNoNote) {
  board_.Write();
  const RunResult r = board_.Run({"1"}, {{"ORVANE_CLOCK", "2026-12-22T12:00:00*2000"}});
  EXPECT_EQ(r.err.find("read as zeros"), std::string::npos) << r.err;
}

TEST_F(MissingFileNotes, MissingFossilDriverNamesTheSettingToMake) {
  board_.config.SetPortNumber(2);
  board_.config.SetBaudRate(9600);
  board_.config.SetCommType(1);
  board_.Write();
  const RunResult r = board_.Run({"1"}, {{"ORVANE_COM2", TestBoard::kUnset}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(ErrSays(r, "Fossil driver is not loaded")) << r.err;
  EXPECT_TRUE(ErrSays(r, "set ORVANE_COM2 to stdio, fd:N, tty:PATH or tcp:HOST:PORT")) << r.err;
}

}  // namespace
}  // namespace orv::test
