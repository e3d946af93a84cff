// PrintLn once warm takes nothing from the heap, whatever its arguments: a
// door printing line after line must not pay an allocation a line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "orvane/door/print.h"
#include "orvane/door/session_end.h"
#include "orvane/door/testing.h"
#include "orvane/doorkit/core/kit.h"
#include "tests/support/local_screen_fixture.h"

// Counted for this program only; the sanitizer build keeps its own.
#ifndef ORV_TEST_UNDER_ASAN
#include "tests/support/counted_heap.h"
#endif

namespace orv {
namespace {

class PrintHeap : public test::LocalScreenTest {
 protected:
  void SetUp() override {
    LocalScreenTest::SetUp();
    Drop().SetLocalSession(true);
    session_end::ResetForTests();
    print::ResetForTests();
  }
  void TearDown() override {
    print::ResetForTests();
    LocalScreenTest::TearDown();
  }
};

TEST_F(PrintHeap, NoAllocationALineOnceWarm) {
#ifdef ORV_TEST_UNDER_ASAN
  GTEST_SKIP() << "allocations are counted without the sanitizer only";
#else
  const std::string names[] = {"Ada Byron", "Bell\x07Ringer", std::string(120, 'n'), ""};
  for (const char* graphics : {"ANS", "ASC"}) {
    SCOPED_TRACE(graphics);
    Drop().SetGraphicsMode(graphics);
    auto line = [&](int i) {
      print::PrintLine("@X0E{:>6} @X0B{:<14}@X07 {:>5} calls, @x0a{:.1f} %", i, names[i % 4],
                       i % 977, i / 10.0);
    };
    for (int i = 0; i < 8; ++i) line(i);
    const long before = test::HeapAllocations();
    for (int i = 0; i < 200; ++i) line(i);
    EXPECT_EQ(test::HeapAllocations() - before, 0);
    // What was printed is on the screen: the last line, above the cursor.
    EXPECT_EQ(Cells(Screen().CursorRow() - 1, 1, 7), "   199 ");
  }
#endif
}

}  // namespace
}  // namespace orv
