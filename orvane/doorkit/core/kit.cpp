#include "orvane/doorkit/core/kit.h"

#include <string>
#include <vector>

#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/core/door_options.h"
#include "orvane/doorkit/core/testing.h"
#include "orvane/platform/dos/inherited_fds.h"

namespace orv {
namespace {
std::vector<std::string>& Args() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

// The capture file's buffer rules out constant initialisation; the first
// priority still makes the state before any static that could reach it, and
// ends it after them.
__attribute__((init_priority(101))) KitState g_kit;

DoorSession& Session() {
  static DoorSession blank;
  KitState& k = Kit();
  if (k.Kit && k.Kit->Session) return *k.Kit->Session;
  return blank;
}

void ResetKit() {
  KitState& k = Kit();
  k.Capture.Close();
  k.Kit.reset();
  k.Config.Clear();
  k.Drop.Clear();
  k.NodeNumber = 0;
  k.QuickStart = false;
  k.SavedCursorColumn = 1;
  k.SavedCursorRow = 1;
  StartDropFile() = BoardDropFile{};
}

void SetCommandLine(int argc, char** argv) {
  // The first thing every start does, before the kit opens anything.
  TakeInheritedDescriptors();
  Args() = TakeDoorOptions(std::vector<std::string>(argv, argv + argc), &Options());
}

void SetParamStr(int n, const Text& value) {
  if (n < 1) return;
  if (Args().empty()) Args().emplace_back();
  if (static_cast<size_t>(n) >= Args().size()) Args().resize(static_cast<size_t>(n) + 1);
  Args()[static_cast<size_t>(n)] = value.Str();
}

int ParamCount() {
  return Args().empty() ? 0 : static_cast<int>(Args().size()) - 1;
}

std::string ParamString(int n) {
  if (n < 0 || n >= static_cast<int>(Args().size())) return {};
  return Args()[static_cast<size_t>(n)];
}

Text ParamStr(int n) {
  if (n < 0 || n >= static_cast<int>(Args().size())) return {};
  return Text(Args()[static_cast<size_t>(n)]);
}

}  // namespace orv
