// A door built with the door API for door_bench's "print": PrintLn of lines
// with arguments (colours in the format, a number, a name, a count, a
// percentage), as many as its second word says. It counts its heap
// allocations over the lines after the first thousand and writes them, one
// number, into PRINT.ALLOCS of its working directory.
//
//   print_door <node> <lines>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "orvane/door.h"
#include "tests/support/counted_heap.h"

namespace {

constexpr int kWarmLines = 1000;

}  // namespace


int main(int argc, char** argv) {
  orv::Door door(argc, argv);
  const std::vector<std::string> words = door.Arguments();
  const int lines = words.empty() ? 200000 : std::atoi(words[0].c_str());
  const std::string names[] = {"Night Owl", "Ada Byron",   "Late Caller", "Regular One",
                               "Sysop",     "Code Writer", "Hidden One",  "Somebody Else"};
  long warm = 0;
  const int code = door.Run([&] {
    for (int i = 0; i < lines; ++i) {
      if (i == kWarmLines) warm = orv::test::HeapAllocations();
      door.PrintLn("@X0E{:>6} @X0B{:<14}@X07 {:>5} calls, @X0A{:.1f} %", i, names[i % 8], i % 977,
                   (i % 1000) / 10.0);
    }
  });
  const long counted = lines > kWarmLines ? orv::test::HeapAllocations() - warm : -1;
  if (FILE* f = std::fopen("PRINT.ALLOCS", "w")) {
    std::fprintf(f, "%ld %d\n", counted, lines > kWarmLines ? lines - kWarmLines : 0);
    std::fclose(f);
  }
  return code;
}
