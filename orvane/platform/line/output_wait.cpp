#include "orvane/platform/line/output_wait.h"

#include <cstdint>

#include "orvane/platform/pc/pc_hardware.h"
#include "orvane/util/clock.h"

namespace orv {
namespace {
OutputWaitHook g_hook = nullptr;
bool g_running = false;
int64_t g_last_run_ms = INT64_MIN;
}  // namespace

void SetOutputWaitHook(OutputWaitHook hook) {
  g_hook = hook;
}

void RunOutputWaitHook() {
  if (g_hook == nullptr || g_running) return;
  // Not while this flow holds the interrupts off: the hook reads the line.
  if (hardware_detail::g_cpu_owner.load(std::memory_order_relaxed) == hardware_detail::FlowMark()) {
    return;
  }
  const int64_t now = MonotonicMs();
  if (g_last_run_ms != INT64_MIN && now - g_last_run_ms < kOutputWaitHookMs) return;
  g_last_run_ms = now;
  // The hook may end the session by unwinding (a door under Door::Run): the
  // mark is cleared on the way out either way.
  struct Running {
    Running() { g_running = true; }
    ~Running() { g_running = false; }
  } running;
  g_hook();
}

bool InOutputWaitHook() {
  return g_running;
}

}  // namespace orv
