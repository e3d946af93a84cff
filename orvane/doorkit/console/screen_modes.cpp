// Text modes, the 25/50-line switch and the one saved local screen.
#include "orvane/doorkit/console/screen_modes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"

namespace orv {
namespace {

constexpr int kScreenColumns = 80;

struct ScreenSaveBlock {
  std::array<uint8_t, 10000> Cells{};
  uint8_t CursorColumn = 1;
  uint8_t CursorRow = 1;
  int BytesSaved = 0;  // what the line mode had when saved, restored exactly
};

std::unique_ptr<ScreenSaveBlock>& ScreenSave() {
  static std::unique_ptr<ScreenSaveBlock> block;
  return block;
}

int StatusRows() {
  return Drop().StatusDisplayOn() ? 2 : 0;
}

}  // namespace

int ScreenSaveBytes() {
  const SystemConfigRecord& cfg = Config();
  if (cfg.LineMode25()) return kScreenColumns * 25 * 2;
  if (cfg.LineMode30()) return kScreenColumns * 30 * 2;
  if (cfg.LineMode34()) return kScreenColumns * 34 * 2;
  if (cfg.LineMode43()) return kScreenColumns * 43 * 2;
  if (cfg.LineMode50()) return kScreenColumns * 50 * 2;
  if (cfg.LineMode60()) return kScreenColumns * 60 * 2;
  // No line mode configured: what the screen shows now.
  return Screen().MemoryUsed();
}

void SaveScreen() {
  std::unique_ptr<ScreenSaveBlock> block(new (std::nothrow) ScreenSaveBlock);
  if (!block) RunError(203, "screen save");
  TextScreen& screen = Screen();
  block->BytesSaved = ScreenSaveBytes();
  std::memcpy(block->Cells.data(), screen.Memory(), static_cast<size_t>(block->BytesSaved));
  block->CursorColumn = static_cast<uint8_t>(screen.WhereX());
  block->CursorRow = static_cast<uint8_t>(screen.WhereY());
  ScreenSave() = std::move(block);
}

void RestoreScreen() {
  std::unique_ptr<ScreenSaveBlock> block = std::move(ScreenSave());
  if (!block) return;
  TextScreen& screen = Screen();
  std::memcpy(screen.Memory(), block->Cells.data(), static_cast<size_t>(block->BytesSaved));
  screen.Touch();
  // A place outside the window current now is not applied.
  screen.GotoXY(block->CursorColumn, block->CursorRow);
}

bool ScreenSaveHeld() {
  return ScreenSave() != nullptr;
}

void ReleaseScreenSave() {
  ScreenSave().reset();
}

void SetTextMode() {
  // Mono or colour adapter: one screen memory here, so both set the same modes.
  const SystemConfigRecord& cfg = Config();
  TextScreen& screen = Screen();
  bool set = false;
  const bool modes[] = {cfg.LineMode25(), cfg.LineMode30(), cfg.LineMode34(),
                        cfg.LineMode43(), cfg.LineMode50(), cfg.LineMode60()};
  for (int i = 0; i < 6; ++i) {
    if (!modes[i]) continue;
    // Only the 8x8 font gives more than 25 lines.
    screen.SetMode(i == 4 ? 50 : 25);
    set = true;
  }
  // Without a configured mode the screen keeps its rows, but is still reset.
  if (!set) screen.SetMode(screen.Rows());
}

void ToggleLineMode() {
  TextScreen& screen = Screen();
  SystemConfigRecord& cfg = Config();
  DoorSession& session = Session();
  UpdateStatusLine();
  const int column = screen.WhereX();
  const int row = screen.WhereY();
  SaveScreen();
  const bool toFifty = cfg.LineMode25();
  cfg.SetLineMode25(!toFifty);
  cfg.SetLineMode50(toFifty);
  session.ScreenRows = toFifty ? 50 : 25;
  SetTextMode();
  screen.Window(1, 1 + StatusRows(), kScreenColumns, session.ScreenRows);
  UpdateStatusLine();
  RestoreScreen();
  if (toFifty) {
    screen.GotoXY(column, row);
  } else if (row <= 25 - StatusRows()) {
    screen.GotoXY(column, row);
  } else if (row - 25 >= 1) {
    screen.GotoXY(column, row - 25);
  } else {
    screen.GotoXY(1, 1);
  }
  ShowCursor();
}

void ClearLocalScreen() {
  TextScreen& screen = Screen();
  const int rows = Session().ScreenRows;
  if (Drop().StatusDisplayOn()) {
    SetTextMode();
    screen.Window(1, 3, kScreenColumns, rows);
    UpdateStatusLine();
  } else {
    screen.Window(1, 1, kScreenColumns, rows);
    SetTextMode();
  }
}

}  // namespace orv
