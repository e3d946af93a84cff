// Which of the sysop's hot keys act while the door's output waits: those that
// need no key wait and write little; the rest wait for the door's next key read.
#include <gtest/gtest.h>

#include "orvane/doorkit/supervision/output_wait.h"

namespace orv {
namespace {

struct KeyCase {
  const char* name;
  int scan;
  bool acts;
};

TEST(OutputWaitHotKeys, OnlyKeysThatNeedNoKeyWaitAct) {
  const KeyCase cases[] = {
      {"Alt-H hang-up", 35, true},      {"Alt-X exit", 45, true},
      {"Alt-L lock-out", 38, true},     {"PgUp more time", 73, true},
      {"PgDn less time", 81, true},     {"F10 status display", 68, true},
      {"Alt-I status page", 23, true},  {"Alt-1 first page", 120, true},
      {"Alt-0 last page", 129, true},   {"F1 line chat", 59, false},
      {"F2 line chat", 60, false},      {"F3 split chat", 61, false},
      {"Alt-V file prompt", 47, false}, {"Shift-F1 macro", 84, false},
      {"Ctrl-F10 macro", 103, false},   {"Alt-Q capture", 16, false},
      {"Up arrow", 72, false},          {"below Alt-1", 119, false},
      {"past Alt-0", 130, false},       {"no key", 0, false},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(OutputWaitHotKey(c.scan), c.acts) << c.name;
}

}  // namespace
}  // namespace orv
