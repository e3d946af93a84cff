// The kit as startup leaves it, for unit tests: a blank kit record with a
// session and the four (empty) string blocks.
#pragma once

#include <memory>

#include "orvane/doorkit/core/kit.h"

namespace orv::test {

inline void StartTestKit() {
  ResetKit();
  Kit().Kit = std::make_unique<KitRecord>();
  KitRecord& kit = *Kit().Kit;
  kit.Session = std::make_unique<DoorSession>();
  kit.StringBlock1 = std::make_unique<StringBlock>(50);
  kit.StringBlock2 = std::make_unique<StringBlock>(49);
  kit.StringBlock3 = std::make_unique<StringBlock>(51);
  kit.StringBlock4 = std::make_unique<StringBlock>(50);
}

}  // namespace orv::test
