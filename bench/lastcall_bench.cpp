// Listing 10 calls must cost the same whatever the size of the call log: the
// walk reads only the records it examines, from the end. Two boards, one of
// 10 records and one of 1,000,000, and the ratio of their times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_texts.h"
#include "lastcall/call_log_walk.h"
#include "lastcall/listing_rows.h"
#include "tests/support/process_runner.h"

namespace {

using orv::LastCallerRecord;

orv::test::TempDir& Boards() {
  static orv::test::TempDir dir;
  return dir;
}

// Writes a call log of `records` calls once, in large blocks.
std::string CallLog(int records) {
  const std::string path = Boards() / ("LASTCALL" + std::to_string(records) + ".DAT");
  if (orv::test::PathExists(path)) return path;
  orv::bench::WriteCallLog(path, records, "Somewhere");
  return path;
}

void BM_ListTenCalls(benchmark::State& state) {
  const std::string path = CallLog(static_cast<int>(state.range(0)));
  const orv::ListColors colors = orv::DefaultListColors();
  orv::HiddenNames hidden;
  hidden.Add("Sysop");
  for (auto _ : state) {
    orv::RecordFile file;
    if (file.Open(orv::Text(path), LastCallerRecord::kSize) != orv::kDosOk) {
      state.SkipWithError("cannot open the call log");
      return;
    }
    orv::CallLogWalk walk(file, orv::Text(path), 10, hidden);
    LastCallerRecord call;
    int rows = 0;
    while (walk.Next(&call)) {
      benchmark::DoNotOptimize(orv::RowPieces(call, colors));
      ++rows;
    }
    if (rows != 10) state.SkipWithError("the walk did not list 10 calls");
  }
}
BENCHMARK(BM_ListTenCalls)->Arg(10)->Arg(1000000);

// Keeps each run's time so the ratio can be told at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double small = reporter.Time("BM_ListTenCalls/10");
  const double large = reporter.Time("BM_ListTenCalls/1000000");
  if (small > 0 && large > 0) {
    std::printf("ratio 1,000,000 records / 10 records: %.3f (goal below 1.2)\n", large / small);
  }
  benchmark::Shutdown();
  return 0;
}
