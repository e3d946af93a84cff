// The local-only writer for the sysop's prompts, and the two cursor sequences
// that go through the pipeline.
#include "orvane/doorkit/output/local_codes.h"

#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

constexpr int kScreenColumns = 80;

// "0".."9", "A".."F" only; anything else is -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void LocalWriteCodes(const Text& text) {
  TextScreen& screen = Screen();
  // Until a colour code says otherwise, the screen's colours.
  const uint8_t attr = screen.TextAttr();
  int foreground = (attr & 0x0F) | ((attr & 0x80) ? 16 : 0);
  int background = (attr >> 4) & 7;
  const int length = text.Length();
  int i = 0;
  while (i < length) {
    const char c = text[i];
    if (c != '@') {
      screen.TextColor(foreground);
      screen.TextBackground(background);
      screen.Write(c);
      ++i;
    } else if (text.Sub(i + 1, 4) == "CLS@") {
      ClearLocalScreen();
      i += 5;
    } else if (text[i + 1] == 'X' && i + 3 < length) {
      const int b = HexDigit(text[i + 2]);
      const int f = HexDigit(text[i + 3]);
      // Eight backgrounds only: 8..15 show as 0..7, without blink.
      background = (b < 0 ? 7 : b) & 7;
      foreground = f < 0 ? 3 : f;
      i += 4;
    } else {
      ++i;  // an "@" that starts no code is not shown
    }
  }
}

void BlankStatusRows() {
  TextScreen& screen = Screen();
  const uint8_t attr = screen.TextAttr();
  const int rows = Session().ScreenRows;
  screen.Window(1, 1, kScreenColumns, rows);
  const Text blank = Text("@X00") + Text(kScreenColumns, ' ');
  LocalWriteCodes(blank);
  LocalWriteCodes(blank);
  if (Drop().StatusDisplayOn()) screen.Window(1, 3, kScreenColumns, rows);
  screen.SetTextAttr(attr);
}

Text CursorBackSequence(int n) {
  return Text("\x1b[") + LongToText(n, 0) + "D";
}

Text CursorToSequence(int column, int row) {
  return Text("\x1b[") + LongToText(row, 0) + ";" + LongToText(column, 0) + "H";
}

void CursorBack(int n) {
  DoorWrite(CursorBackSequence(n));
}

void CursorTo(int column, int row) {
  DoorWrite(CursorToSequence(column, row));
}

}  // namespace orv
