// The two in-memory stages every byte for the caller passes: the code
// expansion and the local emulator, each beside a plain copy of the same
// bytes in the same rounds. Our own timing loop (no benchmark library), the
// median of several rounds. Prints one table row per figure:
// figure | stage | reference | ratio.
//
//   micro_bench [--rounds N] [--passes N] [emulator|expand|screen]   (no figure: all)
//
// --passes N runs each stage exactly N times per round instead of for a
// set time, so that an instruction count (valgrind --tool=callgrind) of two
// runs with different N gives the cost of a pass, free of the machine's load.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_texts.h"
#include "orvane/door/screen.h"
#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/testing.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/platform/console/screen.h"

namespace {

using orv::bench::Median;
using orv::bench::NowSeconds;

int g_rounds = 7;
int g_passes = 0;  // 0: as many as fit in the round's time

// Seconds per pass of `work`, median of the rounds, each round long enough
// to time.
template <typename Work>
double TimePerPass(Work work) {
  std::vector<double> rounds;
  for (int r = 0; r < g_rounds; ++r) {
    int passes = 0;
    const double start = NowSeconds();
    double now = start;
    while (g_passes > 0 ? passes < g_passes : now - start < 0.05) {
      work();
      ++passes;
      now = NowSeconds();
    }
    rounds.push_back((now - start) / passes);
  }
  return Median(rounds);
}

// A plain copy of `bytes` bytes, the memory speed the stages are held to.
double CopyPerPass(size_t bytes) {
  std::vector<char> from(bytes, 'x'), to(bytes);
  return TimePerPass([&] {
    std::memcpy(to.data(), from.data(), bytes);
    asm volatile("" : : "r"(to.data()) : "memory");
  });
}

// A full screen drawn through the door's screen calls: every row from its
// first column, eight runs of ten characters in colours of their own.
// Not inlined: an instruction count names each side by its function.
__attribute__((noinline)) void RedrawThroughCalls() {
  static const char kText[] = "Sample row";
  for (int row = 1; row <= 25; ++row) {
    orv::screen::MoveTo(1, row);
    for (int run = 0; run < 8; ++run) {
      orv::screen::Colour(orv::MakeAttribute(static_cast<uint8_t>((row + run) % 16),
                                             static_cast<uint8_t>(run % 8)));
      orv::DoorWriteText(orv::Text(kText));
    }
  }
}

std::string& Captured() {
  static std::string bytes;
  return bytes;
}

void Capture(std::string_view bytes) {
  Captured().append(bytes);
}

__attribute__((noinline)) void RedrawRaw(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size(); at += 255) {
    orv::DoorWriteSequence(orv::Text(std::string_view(bytes).substr(at, 255)));
  }
}

void Row(const char* figure, double bytes, double stage_s, double copy_s) {
  std::printf("| %s | %.0f MB/s | %.0f MB/s | %.3f x |\n", figure, bytes / stage_s / 1e6,
              bytes / copy_s / 1e6, copy_s / stage_s);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool emulator_on = true, expand_on = true, screen_on = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      g_rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc) {
      g_passes = std::atoi(argv[++i]);
    } else {
      emulator_on = std::strcmp(argv[i], "emulator") == 0;
      expand_on = std::strcmp(argv[i], "expand") == 0;
      screen_on = std::strcmp(argv[i], "screen") == 0;
    }
  }
  orv::bench::StartOutputKit();

  if (emulator_on) {
    const std::string ansi = orv::bench::AnsiDisplayText();
    // As the pipeline hands it over: one piece of at most 255 bytes at a time.
    const double emulator = TimePerPass([&] {
      for (size_t at = 0; at < ansi.size(); at += 255) {
        orv::LocalAnsiWrite(std::string_view(ansi).substr(at, 255));
      }
    });
    Row("local ANSI emulator, display-file text with a colour every 10 characters, against a copy",
        static_cast<double>(ansi.size()), emulator, CopyPerPass(ansi.size()));
  }
  if (expand_on) {
    const std::vector<orv::Text> lines = orv::bench::CodeLines();
    size_t code_bytes = 0;
    for (const orv::Text& line : lines) code_bytes += static_cast<size_t>(line.Length());
    orv::Pieces pieces;
    const double expand = TimePerPass([&] {
      for (const orv::Text& line : lines) {
        orv::ExpandCodes(line, &pieces, true);
        asm volatile("" : : "r"(&pieces) : "memory");
      }
    });
    Row("`ExpandCodes`, a colour code every 10 characters, against a copy",
        static_cast<double>(code_bytes), expand, CopyPerPass(code_bytes));
  }
  if (screen_on) {
    // The bytes the calls send, once, then the same bytes written as they are.
    orv::screen::Watch(80, 25);
    orv::SetCallerBytesWatch(&Capture);
    RedrawThroughCalls();
    const std::string bytes = Captured();
    orv::screen::Watch(80, 25);
    const double calls = TimePerPass(RedrawThroughCalls);
    const double raw = TimePerPass([&] { RedrawRaw(bytes); });
    std::printf("| 80x25 cells redrawn through MoveTo, Colour and caller text, against the same "
                "bytes written raw | %.1f us | %.1f us | %.2f x |\n",
                calls * 1e6, raw * 1e6, calls / raw);
    orv::SetCallerBytesWatch(nullptr);
  }
  orv::ResetKit();
  return 0;
}
