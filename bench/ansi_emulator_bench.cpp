// Throughput of the local emulator on display-file-like text: a colour
// sequence every ten characters, lines ended by CR LF, the screen scrolling.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_texts.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/screen.h"

namespace {

void BM_LocalAnsiPut(benchmark::State& state) {
  orv::bench::StartOutputKit();
  const std::string text = orv::bench::AnsiDisplayText();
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
