// Throughput of the code expansion on display-file-like text: a colour code
// every ten characters, a few named codes, for an ANSI caller.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_texts.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/expand_codes.h"

namespace {

using orv::Pieces;
using orv::Text;

// The record has to exist before its session can be hung on it, and both precede the drop-file
// settings.
void SetUpKit() {
  orv::ResetKit();
  orv::Kit().Kit = std::make_unique<orv::KitRecord>();
  orv::Kit().Kit->Session = std::make_unique<orv::DoorSession>();
  orv::Drop().SetGraphicsMode("ANS");
  orv::Drop().SetUserName("Ada Lovelace");
}

void BM_ExpandCodes(benchmark::State& state) {
  SetUpKit();
  const std::vector<Text> lines = orv::bench::CodeLines();
  Pieces pieces;
  int64_t bytes = 0;
  size_t n = 0;
  for (auto _ : state) {
    const Text& line = lines[n++ % lines.size()];
    orv::ExpandCodes(line, &pieces, state.range(0) != 0);
    benchmark::DoNotOptimize(pieces);
    bytes += line.Length();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ExpandCodes)->Arg(1)->ArgName("actions");

void BM_ExpandPlainText(benchmark::State& state) {
  SetUpKit();
  // As long as a line of CodeLines but without any '@', so the two rates compare text with and
  // without codes.
  const Text line(std::string(250, 'a'));
  Pieces pieces;
  for (auto _ : state) {
    orv::ExpandCodes(line, &pieces, true);
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * line.Length());
}
BENCHMARK(BM_ExpandPlainText);

}  // namespace

BENCHMARK_MAIN();
