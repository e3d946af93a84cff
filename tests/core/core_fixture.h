// A kit with its heap blocks and a session, a board in a temporary directory,
// and Terminate turned into an exception, for the core unit tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_kit.h"

namespace orv::test {

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestKit();
    Kit().NodeNumber = 1;
    Config().SetHomePath(Text(dir_.Path()));
    Config().SetSystemPath(Text(dir_.Path()));
    Config().SetLogPath(Text(dir_.Path()));
    Screen().SetMode(25);
    SetTerminateThrowsForTests(true);
  }
  void TearDown() override {
    SetTerminateThrowsForTests(false);
    ResetKit();
  }

  std::string RowText(int row) const {
    std::string s = Screen().RowText(row).Str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  TempDir dir_;
};

}  // namespace orv::test
