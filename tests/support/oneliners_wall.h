// The one-liners wall as the door's store keeps it, written out as the old
// ONELINER.TXT held it: a line each, oldest first.
#pragma once

#include <string>

#include "orvane/door/store.h"

namespace orv::test {

inline std::string WallLines(const Store& wall) {
  std::string lines;
  for (const std::string& key : wall.Keys("line:")) lines += wall.GetText(key).value_or("?") + "\n";
  return lines;
}

inline std::string OnelinersWall(const std::string& door_dir) {
  return WallLines(Store::Open(door_dir + "/ORVSTORE.DB", "oneliners"));
}

}  // namespace orv::test
