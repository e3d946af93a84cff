// A transaction waiting for another node's keeps the session supervised: the
// caller hanging up meanwhile ends it, and nothing of it is kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "orvane/door/session_end.h"
#include "orvane/door/store.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/dos/testing.h"
#include "tests/api_input/api_input_fixture.h"

namespace orv::test {
namespace {

class StoreWaitTest : public ApiInputTest {
 protected:
  void TearDown() override {
    session_end::ResetForTests();
    ApiInputTest::TearDown();
  }
};

TEST_F(StoreWaitTest, TheCallEndingWhileAnotherNodeHoldsTheStoreEndsTheWait) {
  const std::string file = dir_ / "ORVSTORE.DB";
  Store mine = Store::Open(file, "game");
  mine.PutText("n", "1");
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  std::thread other([&] {
    Store theirs = Store::Open(file, "game");
    theirs.Transaction([&](StoreRecords&) {
      held = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Session().CarrierWatch = true;
  // The caller hangs up while this node would wait.
  close(caller_.caller);
  caller_.caller = -1;
  bool ended = false;
  bool gave_up = false;
  {
    const session_end::RunScope run;
    try {
      mine.UpdateText("n", [](std::optional<std::string>) { return std::string("2"); });
    } catch (const SessionEnded& end) {
      ended = end.reason == EndReason::CarrierLost;
    } catch (const TerminateSignal& end) {
      // The kit's end as tests see it outside a built session.
      ended = end.code == 0 && Drop().CarrierLost();
    } catch (const StoreError&) {
      gave_up = true;
    }
  }
  release = true;
  other.join();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(gave_up) << "waited out the lock instead of ending with the call";
  EXPECT_EQ(Store::Open(file, "game").GetText("n"), "1");
}

}  // namespace
}  // namespace orv::test
