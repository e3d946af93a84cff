// The local emulator fed any byte stream in any window: the cursor stays in
// the window, a held sequence never grows past its bound, and a space ends
// whatever sequence is open.
#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckCursor() {
  const orv::TextScreen& s = orv::Screen();
  FUZZ_CHECK(s.CursorColumn() >= s.WindowLeft() && s.CursorColumn() <= s.WindowRight());
  FUZZ_CHECK(s.CursorRow() >= s.WindowTop() && s.CursorRow() <= s.WindowBottom());
  FUZZ_CHECK(s.WindowBottom() <= s.Rows());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::Input in(data, size);
  orv::fuzz::StartKit();
  orv::ResetAnsiState();
  orv::ReleaseScreenSave();
  orv::TextScreen& screen = orv::Screen();
  const int rows = (in.Byte() & 1) ? 50 : 25;
  screen.SetMode(rows);
  orv::Session().ScreenRows = static_cast<uint8_t>(rows);
  orv::Config().SetLineMode25(rows == 25);
  orv::Config().SetLineMode50(rows == 50);
  orv::Drop().SetPageLength(static_cast<uint8_t>(rows - 1));
  // Any window, even one that does not fit (the screen ignores it).
  const int x1 = 1 + in.Byte() % 80, y1 = 1 + in.Byte() % 50;
  const int x2 = 1 + in.Byte() % 80, y2 = 1 + in.Byte() % 50;
  screen.Window(x1, y1, x2, y2);
  screen.SetTextAttr(in.Byte());
  CheckCursor();

  const std::string bytes = in.Rest();
  for (char c : bytes) {
    orv::LocalAnsiPut(c);
    CheckCursor();
    const orv::Text& pending = orv::Ansi().AnsiPending;
    FUZZ_CHECK(pending.Length() <= 51);
    FUZZ_CHECK(pending.Empty() || pending[0] == '\x1b');
  }
  orv::LocalAnsiPut(' ');
  FUZZ_CHECK(orv::Ansi().AnsiPending.Empty());
  CheckCursor();
  orv::ReleaseScreenSave();
  orv::ResetKit();
  return 0;
}
