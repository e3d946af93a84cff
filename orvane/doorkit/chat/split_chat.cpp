/*
 * Runs a chat in which each party types into its own half of the screen. SplitChat draws the frame
 * and feeds keys from RunChatPasses to one SplitChatScreen, which keeps a cursor position, a
 * current line and a previous line for each half. As both halves share one real cursor, it is
 * placed anew before text is written or erased. A full half is blanked and restarted with its last
 * two lines on top.
 */
#include "orvane/doorkit/chat/split_chat.h"

#include <cstdint>

#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/doorkit/output/local_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/console/console.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

constexpr int kLabelColumn = 60;
constexpr int kSysopLabelRow = 11;
constexpr int kCallerLabelRow = 22;
constexpr int kLabelWidth = 13;
constexpr int kHalfWidth = SplitChatScreen::kLastColumn - SplitChatScreen::kFirstColumn + 1;

// Second bytes of extended keys, which the console delivers after a 0.
enum Scan : uint8_t { kAltQ = 16, kAltR = 19, kAltV = 47, kF1 = 59 };

void ShowSplitFile() {
  DisplayFile(LanguageDirectory() + "\\SPLIT");
}

// The frame again, as at the start: without page pause, or a frame of a full
// screen would stop at the more prompt. A display leaves page pause on, and
// the chat runs without it.
void ShowSplitFileAgain() {
  Session().PagePause = false;
  ShowSplitFile();
  Session().PagePause = false;
}

}  // namespace

// True ends the chat; the other keys do their work and let it go on.
bool SplitChatHotKey(uint8_t scan_code) {
  switch (scan_code) {
    case kF1:
      return true;
    case kAltV:
      ViewLocalFile();
      ShowSplitFileAgain();
      return false;
    case kAltR:
      ShowSplitFileAgain();
      return false;
    case kAltQ:
      ToggleCapture();
      UpdateStatusLine();
      return false;
    default:
      return false;
  }
}

// Type fetches a prefix only on a change of side, so side_ has to start as the caller to match
// this one.
SplitChatScreen::SplitChatScreen() : prefix_(ChatColourPrefix(ChatSide::kCaller)) {}

void SplitChatScreen::Type(ChatSide side, char c) {
  if (side != side_) {
    side_ = side;
    prefix_ = ChatColourPrefix(side);
  }
  SplitHalf& half = HalfOf(side);
  if (c == kChatBs) {
    // Backspace stops at the first column and does not return to the row above.
    if (half.column > kFirstColumn) {
      CursorTo(half.column, half.row);
      EraseLeft(1);
      --half.column;
      half.current.DropLast(1);
    }
  } else if (c == kChatCr) {
    half.column = kFirstColumn;
    ++half.row;
    CursorTo(half.column, half.row);
  } else {
    TypeCharacter(half, c);
  }
  // Must come before current moves to previous: Scroll redraws both, and here current is still the
  // line just finished.
  if (half.row > half.last_row) Scroll(half);
  if (c == kChatCr) {
    half.previous = half.current;
    half.current.Clear();
    // The cursor waits where the other party types.
    const SplitHalf& other = Half(side == ChatSide::kSysop ? ChatSide::kCaller : ChatSide::kSysop);
    CursorTo(other.column, other.row);
  }
}

void SplitChatScreen::TypeCharacter(SplitHalf& half, char c) {
  // The row is full. A word still being typed moves down whole: after "see you tomo", typing "r"
  // erases "tomo", leaves "see you " behind and starts the next row with "tomo". A lone word, or a
  // blank on either side of the break, carries nothing.
  if (half.column > kLastColumn) {
    Text carry;
    const int words = ChatWordCount(half.current);
    if (words > 1 && c != ' ' && half.current.Last() != ' ') {
      carry = NthWord(half.current, words);
      CursorTo(half.column, half.row);
      EraseLeft(static_cast<uint8_t>(carry.Length()));
      half.current.DropLast(carry.Length());
    }
    half.column = kFirstColumn;
    ++half.row;
    // As in Type, Scroll needs the old previous and current lines, so they are shifted only
    // afterwards. It also changes half.row, which is why the cursor is placed after it.
    if (half.row > half.last_row) Scroll(half);
    half.previous = half.current;
    half.current = carry;
    CursorTo(half.column, half.row);
    DoorWrite(prefix_);
    DoorWriteText(carry);
    // The column after the carried word: a carry of 4 letters gives kFirstColumn + 4, an empty one
    // kFirstColumn.
    half.column = carry.Length() + kFirstColumn;
  }
  CursorTo(half.column, half.row);
  ++half.column;
  half.current += c;
  DoorWrite(prefix_);
  DoorWriteText(Text(1, c));
}

void SplitChatScreen::Scroll(SplitHalf& half) {
  // Each row of the half is overwritten with blanks, because the other half must stay on the
  // screen.
  for (int row = half.first_row; row <= half.last_row; ++row) {
    CursorTo(kFirstColumn, row);
    DoorWrite(Text(kHalfWidth, ' '));
  }
  // Typed lines are the typists' text, never codes.
  CursorTo(kFirstColumn, half.first_row);
  DoorWrite(prefix_);
  DoorWriteText(half.previous);
  CursorTo(kFirstColumn, half.first_row + 1);
  DoorWrite(prefix_);
  DoorWriteText(half.current);
  half.column = kFirstColumn;
  // The two redrawn lines take the first two rows, so typing goes on in the third.
  half.row = half.first_row + 2;
}

void ShowSplitFrame() {
  ShowSplitFile();
  // The names came from the board's records, the caller's from the caller.
  CursorTo(kLabelColumn, kSysopLabelRow);
  // Cut or padded to a fixed width, so a long name cannot run past its label field.
  DoorWriteText(PadCut(Config().SysopName(), kLabelWidth, true));
  CursorTo(kLabelColumn, kCallerLabelRow);
  DoorWriteText(PadCut(Drop().UserName(), kLabelWidth, true));
}

void SplitChat() {
  const Text start = ChatStarted("Sysop started splitchat.");
  Session().PagePause = false;
  Drop().SetChatRequested(false);
  UpdateStatusLine();
  // The frame's rows are screen rows: the status display gives its two rows
  // to the chat and comes back at the end.
  const bool display_was_on = Drop().StatusDisplayOn();
  if (display_was_on) ToggleStatusDisplay();
  ShowSplitFrame();
  ChatLanguageCheck();
  SplitChatScreen screen;
  // Showing the frame turned page pause on again.
  Session().PagePause = false;

  RunChatPasses(
      [&screen] {
        const char key = static_cast<char>(ConsoleReadKey());
        if (key == kChatEsc) return true;
        // A 0 announces an extended key, and the second read takes its scan code; left unread,
        // that byte would be typed as a character in the next pass.
        if (key == 0) return SplitChatHotKey(ConsoleReadKey());
        if (IsChatCharacter(key)) screen.Type(ChatSide::kSysop, key);
        return false;
      },
      [&screen](char key) { screen.Type(ChatSide::kCaller, key); });

  // The call is a toggle, so the state is tested again: if the display came back on during the
  // chat, toggling would turn it off.
  if (display_was_on && !Drop().StatusDisplayOn()) ToggleStatusDisplay();
  DoorWriteLn("@CLS@");
  ChatEnded("Sysop ended splitchat.", start);
}

}  // namespace orv
