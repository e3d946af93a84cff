// The kit's program-wide state: one instance of each record, as the door
// runs one session per process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "orvane/doorkit/core/door_session.h"
#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/system_config.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/util/text.h"

namespace orv {

// A door text hung on the kit for the "MCI" code.
struct MciTextNode {
  Text text;
  MciTextNode* next = nullptr;
};

// A door program's record whose page-pause byte a hot key sets.
struct DoorLinkRecord {
  bool PagePause = false;
};

// 256-byte string base entries, as a block of the heap.
struct StringBlock {
  explicit StringBlock(int count) : entries(static_cast<size_t>(count)) {}
  std::vector<Text> entries;
};

struct KitRecord {
  void* Unused = nullptr;
  MciTextNode* MciTextList = nullptr;
  std::unique_ptr<StringBlock> StringBlock1;
  std::unique_ptr<StringBlock> StringBlock2;
  std::unique_ptr<StringBlock> StringBlock3;
  std::unique_ptr<StringBlock> StringBlock4;
  DoorLinkRecord* DoorLink = nullptr;
  std::unique_ptr<DoorSession> Session;
};

struct KitState {
  uint8_t NodeNumber = 0;
  bool QuickStart = false;
  bool OwnBoard = true;  // false on built-in settings: no ORVANE board behind the door
  std::unique_ptr<KitRecord> Kit;
  SystemConfigRecord Config;
  DropFileRecord Drop;
  TextFile Capture;
  int SavedCursorColumn = 1;
  int SavedCursorRow = 1;
};

// Made before any other static of the program (kit.cpp), so Kit() can be a
// plain reference: the output path reads the drop file's flags for every piece.
extern KitState g_kit;
inline KitState& Kit() {
  return g_kit;
}
// Shortcuts for the records every area reads.
inline SystemConfigRecord& Config() {
  return Kit().Config;
}
inline DropFileRecord& Drop() {
  return Kit().Drop;
}
// The running session; a static blank session stands in before startup and
// after the kit is released, so late readers never follow a null pointer.
DoorSession& Session();
// True once startup has built the session, until the kit is released: what
// may be read of the session for real rather than its blank stand-in.
inline bool SessionBuilt() {
  return Kit().Kit != nullptr && Kit().Kit->Session != nullptr;
}

// The command line as the board passed it (argument 0 is the program), the
// kit's own options taken out (Options()).
void SetCommandLine(int argc, char** argv);
// Argument `n` set, for a node the drop file named when the command line had none.
void SetParamStr(int n, const Text& value);
int ParamCount();
Text ParamStr(int n);
// Argument `n` whole (ParamStr holds 255 characters); empty past the last.
std::string ParamString(int n);

}  // namespace orv
