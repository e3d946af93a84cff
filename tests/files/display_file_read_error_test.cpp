// A board text file whose very first read fails is no empty file: the
// display stops with the run-time error, as it does on a later read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_kit.h"

namespace orv::test {
namespace {

TEST(DisplayFileReadError, FirstReadFailingStopsWithTheRunTimeError) {
  StartTestKit();
  Screen().SetMode(25);
  SetTerminateThrowsForTests(true);
  Drop().SetGraphicsMode("ANS");
  Drop().SetLocalSession(true);
  Drop().SetPageLength(24);
  Session().PagePause = true;
  TempDir dir;
  // The process's own memory reads as a regular file whose first read (at
  // address 0, never mapped) fails with an I/O error.
  ASSERT_EQ(::symlink("/proc/self/mem", (dir / "BROKEN.ANS").c_str()), 0);
  int code = -1;
  try {
    DisplayFile(Text(dir / "BROKEN.ANS"));
  } catch (const TerminateSignal& stop) {
    code = stop.code;
  }
  SetTerminateThrowsForTests(false);
  EXPECT_GT(code, 0);
  bool reported = false;
  for (int row = 1; row <= 25; ++row) {
    if (Screen().RowText(row).View().find("Runtime error") != std::string_view::npos)
      reported = true;
  }
  EXPECT_TRUE(reported);
  ResetKit();
}

}  // namespace
}  // namespace orv::test
