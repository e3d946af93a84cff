#include "orvane/doorkit/core/built_in_board.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/platform/dos/environment.h"

namespace orv {
namespace {

struct KitText {
  int index;
  const char* text;
};

// Colours as the boards' own string bases use them: prompts in cyan, notes
// in yellow, the warning in red; each text ends back in grey.
constexpr KitText kKitTexts[] = {
    {10, "@X0E"},  // the sysop's colour in a chat
    {11, "@X0B"},  // the caller's colour in a chat
    {71, "@X0BPress any key to continue@X07"},
    {72, "@X0BMore? (Y)es, (N)o, (NS) non-stop@X07"},
    {73, "@X0EThe sysop is looking at a file; one moment, please...@X07"},
    {74, "@X0EThank you for waiting.@X07"},
    {200, "@X0CWarning: only a few minutes of your time are left!@X07"},
};

}  // namespace

void LoadBuiltInConfig(const Text& dir) {
  SystemConfigRecord& cfg = Config();
  cfg.Clear();
  // Boards whose drop files name no board (DOOR32.SYS, DOOR.SYS) are told
  // apart by this, as their doors may share one store.
  const Text named = GetEnvironment("ORVANE_BOARD_NAME");
  cfg.SetBoardName(named.Empty() ? Text("ORVANE Door Kit") : named);
  cfg.SetSysopName("Sysop");
  cfg.SetSystemPath(dir);
  cfg.SetHomePath(dir);
  cfg.SetConfAccessPath(dir);
  cfg.SetLogPath(dir);
  cfg.SetLanguagePath(1, dir);
  cfg.SetCommType(1);
  cfg.SetPortNumber(1);
  cfg.SetBaudRate(0);
  cfg.SetParity('N');
  cfg.SetDataBits(8);
  cfg.SetStopBits(1);
  cfg.SetNodeCount(1);
  // The status display in the kit's usual white on blue, yellow marks.
  cfg.SetStatusForeground(15);
  cfg.SetStatusBackground(1);
  cfg.SetStatusHighlight(14);
  cfg.SetLineMode25(true);
}

void UseDropFileBoardNames(const BoardDropFile& file) {
  if (!file.board_name.empty()) Config().SetBoardName(Text(file.board_name));
  if (!file.sysop_name.empty()) Config().SetSysopName(Text(file.sysop_name));
}

void LoadKitTexts() {
  for (const KitText& t : kKitTexts) SetStringBaseEntry(static_cast<int16_t>(t.index), t.text);
}

}  // namespace orv
