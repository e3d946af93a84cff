/*
 * Holds 200 numbered texts spread over the kit's four string blocks. LoadStringBase fills them
 * from a file of 256-byte records, and the setter and getter reach single entries; all three go
 * through Entry, which maps a number to its slot. The kit has to be allocated first, as a write
 * without it is silently dropped.
 */
#include "orvane/doorkit/core/string_base.h"

#include <algorithm>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

struct BlockRange {
  int first;
  int last;
  std::unique_ptr<StringBlock> KitRecord::*block;
};

constexpr BlockRange kBlocks[] = {
    {1, 50, &KitRecord::StringBlock1},
    {51, 99, &KitRecord::StringBlock2},
    {100, 150, &KitRecord::StringBlock3},
    {151, 200, &KitRecord::StringBlock4},
};

Text* Entry(int index) {
  KitRecord* kit = Kit().Kit.get();
  if (kit == nullptr) return nullptr;
  for (const BlockRange& r : kBlocks) {
    if (index >= r.first && index <= r.last) {
      StringBlock* block = (kit->*r.block).get();
      // Number 99 gives 99 - 51 = 48, the last slot of the second block; 100 starts the third at
      // slot 0.
      return block == nullptr ? nullptr : &block->entries[static_cast<size_t>(index - r.first)];
    }
  }
  return nullptr;
}

}  // namespace

int LoadStringBase() {
  const Text name = Config().SystemPath() + "\\STRS" +
                    IntToText(static_cast<int16_t>(Drop().LanguageNumber()), 0) + "." +
                    IntToText(static_cast<int16_t>(Kit().NodeNumber), 0);
  RecordFile file;
  int err = file.Open(name, 256);
  if (err != kDosOk) return err;
  // Many records a read: a read a record was most of the start-up's system
  // calls.
  constexpr int kBlock = 50;
  uint8_t records[kBlock][256];
  const int32_t held = file.Size();
  int loaded = 0;
  while (loaded < 200) {
    // A file of 170 records is read as 50, 50, 50 and 20; the next count is 0, the loop ends and
    // the result is 1.
    const int count =
        static_cast<int>(std::min<int32_t>(std::min(200 - loaded, kBlock), held - loaded));
    if (count <= 0 || file.ReadRecords(records, count) != kDosOk) break;
    for (int j = 0; j < count; ++j)
      if (Text* entry = Entry(loaded + j + 1)) *entry = Text::FromField(records[j], 256);
    loaded += count;
  }
  if (loaded < 200) {
    // Entries up to 150 are required; the rest may be missing.
    if (loaded < 150) RunError(kDosReadPastEnd, name);
    return 1;
  }
  return 0;
}

void SetStringBaseEntry(int16_t index, const Text& text) {
  if (Text* entry = Entry(index)) *entry = text;
}

Text StringBaseEntry(int16_t index) {
  if (index < 1 || index > 200) return "STRINGBASE ERROR! INDEX OUT OF RANGE!";
  const Text* entry = Entry(index);
  // With the kit released, a valid number reads as empty text.
  return entry != nullptr ? *entry : Text();
}

}  // namespace orv
