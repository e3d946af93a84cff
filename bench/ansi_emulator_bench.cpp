// Throughput of the local emulator on display-file-like text: a colour
// sequence every ten characters, lines ended by CR LF, the screen scrolling.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "doorkit/core/kit.h"
#include "doorkit/output/ansi_emulator.h"
#include "platform/screen.h"

namespace {

std::string DisplayFileText() {
  static const char* const kColours[] = {"\x1b[1;33m", "\x1b[0;36m", "\x1b[1;37;44m",
                                         "\x1b[0;32m", "\x1b[1;31m", "\x1b[0m"};
  const std::string words = "The quick brown fox jumps over the lazy dog, 1234567890! ";
  std::string out;
  int colour = 0;
  for (int line = 0; line < 400; ++line) {
    for (int column = 0; column < 70; column += 10) {
      out += kColours[colour++ % 6];
      for (int i = 0; i < 10; ++i)
        out += words[static_cast<size_t>(line + column + i) % words.size()];
    }
    out += "\r\n";
  }
  return out;
}

void BM_LocalAnsiPut(benchmark::State& state) {
  orv::Screen().SetMode(25);
  orv::ResetKit();
  orv::Kit().Kit = std::make_unique<orv::KitRecord>();
  orv::Kit().Kit->Session = std::make_unique<orv::DoorSession>();
  orv::Session().ScreenRows = 25;
  orv::Drop().SetPageLength(24);
  orv::Drop().SetStatusDisplayOn(true);
  orv::Screen().Window(1, 3, 80, 25);
  orv::ResetAnsiState();
  const std::string text = DisplayFileText();
  for (auto _ : state) {
    for (char c : text) orv::LocalAnsiPut(c);
    benchmark::DoNotOptimize(orv::Screen().Memory()[0]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  orv::ResetKit();
}
BENCHMARK(BM_LocalAnsiPut);

}  // namespace

BENCHMARK_MAIN();
