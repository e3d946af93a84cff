/*
 * Ends the process: RunError reports a failure on the local screen and passes its code to
 * Terminate, which flushes the lines, stops the console and exits.
 */
#include "platform/process.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/lines.h"
#include "platform/screen.h"
#include "util/numbers.h"

namespace orv {
namespace {
bool g_terminate_throws = false;
bool g_terminating = false;
}  // namespace

void SetTerminateThrowsForTests(bool on) {
  g_terminate_throws = on;
}

[[noreturn]] void Terminate(int code) {
  if (g_terminate_throws) throw TerminateSignal{code};
  // The flag is set before the cleanup, so a Terminate reached from inside it goes straight to the
  // exit.
  if (!g_terminating) {
    g_terminating = true;
    LinesFlushAll();
    ConsoleStop();
  }
  // _Exit flushes no stdio buffers itself.
  std::fflush(nullptr);
  std::_Exit(code & 0xFF);
}

[[noreturn]] void RunError(int code, const Text& what) {
  Text line = Text("Runtime error ") + LongToText(code, 0);
  if (!what.Empty()) line += Text(": ") + what;
  line += Text(" (") + DosErrorText(code) + ")";
  TextScreen& screen = Screen();
  if (screen.WhereX() != 1) screen.WriteLn();
  LocalMessageLine(line);
  Terminate(code);
}

namespace {
[[noreturn]] void HeapOverflow() {
  RunError(203, "heap");
}
}  // namespace

void InstallHeapOverflowStop() {
  // operator new retries whenever its handler returns, so the handler must not return.
  std::set_new_handler(HeapOverflow);
}

int64_t HeapFreeBytes() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.fordblks + info.fsmblks);
}

}  // namespace orv
