#include "orvane/platform/dos/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/testing.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/line/output_wait.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/clock.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {
bool g_terminate_throws = false;
bool g_terminating = false;
SessionEndHooks g_end_hooks;
EndReason g_end_reason = EndReason::Other;
}  // namespace

void SetEndReason(EndReason reason) {
  g_end_reason = reason;
}

EndReason TakeEndReason() {
  const EndReason reason = g_end_reason;
  g_end_reason = EndReason::Other;
  return reason;
}

void SetSessionEndHooks(const SessionEndHooks& hooks) {
  g_end_hooks = hooks;
}

void SessionEndBegins(const Text& reason) {
  if (g_end_hooks.begin != nullptr) g_end_hooks.begin(reason);
}

void SetTerminateThrowsForTests(bool on) {
  g_terminate_throws = on;
}

[[noreturn]] void Terminate(int code) {
  if (g_terminate_throws) throw TerminateSignal{code};
  if (!g_terminating) {
    g_terminating = true;
    // The session is over: nothing may supervise it while the line drains.
    SetOutputWaitHook(nullptr);
    LinesFlushAll();
    ConsoleStop();
  }
  std::fflush(nullptr);
  // The hook stays: a later end then unwinds as the first one did.
  if (void (*unwind)(int) = g_end_hooks.unwind) unwind(code);
  std::_Exit(code & 0xFF);
}

void DelayMs(int ms) {
  LinesFlushAll();
  ClockDelay(ms);
}

[[noreturn]] void RunError(int code, const Text& what) {
  // Out of memory nothing may unwind (the exception itself allocates) or run
  // a door's handlers: the plain stop, as without the door API.
  if (code == kHeapOverflowCode) g_end_hooks = {};
  SetEndReason(EndReason::RunError);
  SessionEndBegins(Text("Runtime error ") + LongToText(code, 0));
  Text line = Text("Runtime error ") + LongToText(code, 0);
  if (!what.Empty()) line += Text(": ") + what;
  line += Text(" (") + DosErrorText(code) + ")";
  TextScreen& screen = Screen();
  if (screen.WhereX() != 1) screen.WriteLn();
  LocalMessageLine(line);
  Terminate(code);
}

namespace {
volatile sig_atomic_t g_end_signal = 0;
volatile sig_atomic_t g_hangup = 0;
int g_wake[2] = {-1, -1};

void Wake() {
  // The write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  if (g_wake[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = write(g_wake[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void OnEndSignal(int sig) {
  if (g_end_signal == 0) {
    g_end_signal = sig;
    Wake();
    return;
  }
  // The orderly end did not come in time: the asker insists.
  ConsoleDieOfSignal(sig);
}

void OnHangup(int) {
  g_hangup = 1;
  Wake();
}
}  // namespace

void InstallEndSignals() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a wait the signal cuts short returns, and the kit looks.
  sa.sa_handler = OnEndSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sa.sa_handler = OnHangup;
  sigaction(SIGHUP, &sa, nullptr);
}

int SignalWakeFd() {
  return g_wake[0];
}

void DrainSignalWake() {
  char buf[64];
  // Reads until the pipe is empty; as it is non-blocking, the last read fails instead of hanging.
  while (g_wake[0] >= 0 && read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

int PendingEndSignal() {
  return g_end_signal;
}

bool HangupSignalled() {
  return g_hangup != 0;
}

void ResetEndSignalsForTests() {
  g_end_signal = 0;
  g_hangup = 0;
}

namespace {
// Room kept back for the stop's own work (screen, line, terminal) when the
// heap is out.
void* g_heap_reserve = nullptr;
constexpr size_t kHeapReserveBytes = 256 * 1024;

[[noreturn]] void HeapOverflow() {
  std::free(g_heap_reserve);
  g_heap_reserve = nullptr;
  RunError(kHeapOverflowCode, "heap");
}
}  // namespace

void InstallHeapOverflowStop() {
  if (g_heap_reserve == nullptr) g_heap_reserve = std::malloc(kHeapReserveBytes);
  std::set_new_handler(HeapOverflow);
}

int64_t HeapFreeBytes() {
  struct mallinfo2 info = mallinfo2();
  // Counts free bytes the allocator already holds, fast bins included, not what the system could
  // still give.
  return static_cast<int64_t>(info.fordblks + info.fsmblks);
}

}  // namespace orv
