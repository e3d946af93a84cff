#include "orvane/doorkit/core/string_base.h"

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
  uint8_t record[256];
  for (int i = 1; i <= 200; ++i) {
    if (file.Read(record) != kDosOk) {
      // Entries up to 150 are required; the rest may be missing.
      if (i <= 150) RunError(kDosReadPastEnd, name);
      return 1;
    }
    if (Text* entry = Entry(i)) *entry = Text::FromField(record, 256);
  }
  return 0;
}

void SetStringBaseEntry(int16_t index, const Text& text) {
  if (Text* entry = Entry(index)) *entry = text;
}

Text StringBaseEntry(int16_t index) {
  if (index < 1 || index > 200) return "STRINGBASE ERROR! INDEX OUT OF RANGE!";
  const Text* entry = Entry(index);
  return entry != nullptr ? *entry : Text();
}

}  // namespace orv
