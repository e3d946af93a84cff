#include "orvane/door/caller_prompt.h"

#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"

namespace orv::print {
namespace {

constexpr int16_t kPressKeyEntry = 71;
// What the kit's erase clears: the whole row but its last two columns.
constexpr int kPromptWidth = 78;

}  // namespace

void PressKeyPrompt() {
  if (CallerHasAnsi()) {
    ::orv::PressKeyPrompt();
    return;
  }
  DoorWrite(StringBaseEntry(kPressKeyEntry) + " ");
  GetKey();
  DoorWriteRaw(Text("\r") + Text(kPromptWidth, ' ') + "\r");
}

}  // namespace orv::print
