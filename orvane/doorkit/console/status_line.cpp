/*
 * Draws the two-row status display at the top of the local screen and leaves the rows from the
 * third down as the window for other output. FirstRow and SecondRow build the texts from the drop
 * record, the configuration and the session, and WriteStatusText puts them on the screen character
 * by character. UpdateStatusLine redraws both rows, while ShowStatusMessage overwrites only the
 * second. Both note the cursor and attribute, widen the window to reach the top rows, write,
 * narrow the window again and only then put the cursor back.
 */
#include "orvane/doorkit/console/status_line.h"

#include <cstdint>
#include <iterator>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

constexpr uint16_t kCursorHidden = 0x2607;
constexpr uint16_t kCursorNormal = 0x0506;

// Foreground goes in the low four bits and background above them: foreground 15 on background 1
// gives 15 + 16 = 31.
uint8_t NormalAttribute() {
  const SystemConfigRecord& cfg = Config();
  return static_cast<uint8_t>(cfg.StatusForeground() + 16 * cfg.StatusBackground());
}

// Adding 8 to a background of 0-7 sets the attribute's top bit, which blinks while blinking is
// enabled: highlight 14 on background 1 gives 14 + 16 * 9 = 158.
uint8_t HighlightAttribute() {
  const SystemConfigRecord& cfg = Config();
  return static_cast<uint8_t>(cfg.StatusHighlight() + 16 * (cfg.StatusBackground() + 8));
}

// The display's bottom row. A row count the screen cannot show would make
// every window below be ignored, so the screen's own rows stand in for it.
int DisplayRows() {
  const int rows = Session().ScreenRows;
  const int screen_rows = Screen().Rows();
  // Three rows are the least that leave one for the window under the status rows. A session count
  // of 50 on a 25-row screen gives 25.
  return (rows < 3 || rows > screen_rows) ? screen_rows : rows;
}

Text Blanks(int n) {
  return Text(n, ' ');
}

Text LocationPart() {
  return Text(" Location:") + PadCut(Drop().UserLocation(), 30, true);
}

// ORVANE_STATUS_HEAP, a number of KiB, stands in for the measured figure,
// which moves from run to run: a picture of the screen comes out the same.
int64_t HeapKibShown() {
  const Text fixed = GetEnvironment("ORVANE_STATUS_HEAP");
  // Nine digits at most keep the figure below 2^31, so MemoryPart never has to clamp it.
  if (fixed.Empty() || fixed.Length() > 9) return HeapFreeBytes() / 1024;
  int64_t kib = 0;
  for (char c : fixed.View()) {
    // One character that is no digit, a sign or a blank included, drops the whole figure for the
    // measured one.
    if (c < '0' || c > '9') return HeapFreeBytes() / 1024;
    kib = kib * 10 + (c - '0');
  }
  return kib;
}

Text MemoryPart() {
  const int64_t kib = HeapKibShown();
  const int32_t shown = kib > INT32_MAX ? INT32_MAX : static_cast<int32_t>(kib < 0 ? 0 : kib);
  return PadCut(LongToText(shown, 0) + "k", 10, true);
}

Text Password(const Text& stored) {
  return PadCut(UpperCase(stored), 15, true);
}

// Both counts share one 16-character field, so the upload and download parts keep their columns
// whatever the sizes.
Text TransferPart(double bytes, int32_t files) {
  return PadCut(RealToText(bytes, 0) + "(" + LongToText(files, 0) + ")", 16, true);
}

// A capital letter means on, a small one off; F is on when either of its two flags is. The name
// starts in column 7, after the six characters of " User:", and UpdateStatusLine relies on that.
// Minutes are rounded down: 119 seconds show as 1.
Text FirstRow() {
  const DropFileRecord& drop = Drop();
  Text flags;
  flags += drop.GraphicsMode() == "ANS" ? 'A' : 'a';
  flags += drop.FlagS() ? 'S' : 's';
  flags += drop.FlagC() ? 'C' : 'c';
  flags += drop.CaptureOn() ? 'Q' : 'q';
  flags += (drop.FlagF() || drop.FlagFBoard()) ? 'F' : 'f';
  return Text(" User:") + PadCut(drop.UserName(), 30, true) +
         "     Time:" + LongToText(drop.SecondsLeft() / 60, 10) + "        Flags: " + "[" + flags +
         "-] ";
}

// The fixed widths fill an 80-column row, in mode 1 as 40 + 14 + 10 + 16. Modes 9, 11, 12, 14 and
// the default run longer, but only in trailing blanks, which WriteStatusText lets pile up on the
// last column.
Text SecondRow(uint8_t mode) {
  const DropFileRecord& drop = Drop();
  const SystemConfigRecord& cfg = Config();
  switch (mode) {
    case 1:
      return LocationPart() + " Heap memory: " + MemoryPart() + Blanks(16);
    case 2:
      return LocationPart() + " UL:" + TransferPart(drop.UploadBytes(), drop.UploadFiles()) +
             " DL:" + TransferPart(drop.DownloadBytes(), drop.DownloadFiles());
    case 3:
      return LocationPart() + " Next event:" + PadCut(EventStatusText(), 28, true);
    case 4:
      return LocationPart() + " ConfAxx: [" + PadCut(drop.ConferenceAccess(), 3, true) +
             "] Securitylevel: [" + IntToText(drop.SecurityLevel(), 3) + "]    ";
    case 9:
      return Text(" Hidden: ") + (drop.Hidden() ? "Yes" : "No ") +
             " Lines:" + IntToText(drop.PageLength(), 3) + Blanks(61);
    case 10:
      return Text(" Password:") + PadCut(UpperCase(drop.UserPassword()), 30, true) +
             " Heap memory: " + MemoryPart() + Blanks(16);
    case 11:
      return Text(" System password:") + Password(cfg.SystemPassword1()) + Blanks(31) +
             MemoryPart() + Blanks(16);
    case 12:
      return Text(" System password:") + Password(cfg.SystemPassword2()) + Blanks(31) +
             MemoryPart() + Blanks(16);
    case 14:
      return Text(" Newuser password:") + Password(cfg.NewUserPassword()) +
             " VIP password:" + PadCut(cfg.VipPassword(), 15, true) + " " + MemoryPart() +
             Blanks(16);
    case 16:
      return Blanks(40) + " Heap memory: " + MemoryPart() + Blanks(16);
    default:
      return LocationPart() + Blanks(23) + MemoryPart() + Blanks(16);
  }
}

// Event type names; the types marked take the argument and a blank after it.
struct EventName {
  const char* name;
  bool with_argument;
};
// The position is the event type that EventStatusText takes from the flags, so the order of the
// entries must not change.
constexpr EventName kEventNames[] = {
    {" No Event ", false},      {" BBS Reset ", false},     {" Exit BBS ", false},
    {" Online Door ", true},    {" Cd Start Track:", true}, {" Cd Stop", false},
    {" Type ", true},           {" Offline Door ", true},   {" Beep ", true},
    {" Forced Logoff ", false},
};

}  // namespace

void HideCursor() {
  Screen().SetCursorShape(kCursorHidden);
}
void ShowCursor() {
  Screen().SetCursorShape(kCursorNormal);
}
void SetBlinking() {
  Screen().SetBlinkEnabled(true);
}

void WriteStatusText(uint8_t attribute, const Text& text) {
  TextScreen& screen = Screen();
  for (int i = 0; i < text.Length(); ++i) {
    screen.BiosWriteCharAttr(text[i], attribute);
    // The last column keeps the cursor: longer texts end overwriting it.
    if (screen.CursorColumn() < TextScreen::kColumns) {
      // The cursor is moved here by hand, and not past the last column, so a full row does not run
      // on into the next.
      screen.GotoXY(screen.WhereX() + 1, screen.WhereY());
    }
  }
}

Text EventStatusText() {
  const EventRecord& event = Session().NextEvent;
  // Only the low four bits are the type. Flags of 0x16 give 6, " Type ", which is followed by the
  // argument; types 10 to 15 have no entry and give an empty text.
  const int type = event.flags & 0x0F;
  if (type >= static_cast<int>(std::size(kEventNames))) return {};
  Text text = event.time + kEventNames[type].name;
  if (kEventNames[type].with_argument) text += event.argument + " ";
  return text;
}

void UpdateStatusLine() {
  HideCursor();
  if (!Drop().StatusDisplayOn()) {
    ShowCursor();
    return;
  }
  TextScreen& screen = Screen();
  const uint8_t saved_attr = screen.TextAttr();
  const int saved_x = screen.WhereX();
  const int saved_y = screen.WhereY();
  const int rows = DisplayRows();

  screen.Window(1, 1, TextScreen::kColumns, rows);
  SetBlinking();
  screen.GotoXY(1, 1);
  WriteStatusText(NormalAttribute(), FirstRow());

  const uint8_t mode = Session().StatusLineMode;
  screen.GotoXY(1, 2);
  WriteStatusText(NormalAttribute(), SecondRow(mode));
  if (mode == 16) {
    // The sixteen characters go over the forty blanks that mode 16 puts at the start of the row,
    // so the heap figure stays readable.
    screen.GotoXY(1, 2);
    WriteStatusText(HighlightAttribute(), " INCOMMING CALL!");
    SetBlinking();
  }

  // Column 7 and a width of 30 cover exactly the name FirstRow wrote, which now blinks for a chat
  // request.
  screen.GotoXY(7, 1);
  if (Drop().ChatRequested()) {
    WriteStatusText(HighlightAttribute(), PadCut(Drop().UserName(), 30, true));
    SetBlinking();
  }

  // The window is set to full width from row 3 whatever it was before. The saved position was read
  // before the widening, so it goes back after this call.
  screen.Window(1, 3, TextScreen::kColumns, rows);
  ShowCursor();
  screen.GotoXY(saved_x, saved_y);
  screen.SetTextAttr(saved_attr);
}

void ShowStatusMessage(const Text& text) {
  if (!Drop().StatusDisplayOn()) return;
  TextScreen& screen = Screen();
  const uint8_t saved_attr = screen.TextAttr();
  const int saved_x = screen.WhereX();
  const int saved_y = screen.WhereY();
  const int rows = DisplayRows();
  screen.Window(1, 1, TextScreen::kColumns, rows);
  screen.GotoXY(1, 2);
  // Padding to the whole row wipes what the mode's text left there; row 1 is not touched.
  WriteStatusText(HighlightAttribute(), PadCut(text, TextScreen::kColumns, true));
  SetBlinking();
  screen.Window(1, 3, TextScreen::kColumns, rows);
  screen.GotoXY(saved_x, saved_y);
  screen.SetTextAttr(saved_attr);
}

}  // namespace orv
