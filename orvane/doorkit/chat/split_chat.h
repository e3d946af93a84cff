// Split chat: the sysop types in the upper half of the screen, the caller in
// the lower, each half with its own cursor, word carry and scrolling.
#pragma once

#include <cstdint>

#include "orvane/doorkit/chat/chat_pass.h"
#include "orvane/util/text.h"

namespace orv {

struct SplitHalf {
  int first_row;
  int last_row;
  int column = 2;
  int row;
  Text previous;  // the line before the current one, redrawn by a scroll
  Text current;
};

// The two halves of one split chat and the colour of the last typist.
class SplitChatScreen {
 public:
  static constexpr int kFirstColumn = 2;
  static constexpr int kLastColumn = 78;

  // Both halves at their start, the caller's colour.
  SplitChatScreen();
  // One character to process (printable, CR or BS) in the half of `side`.
  void Type(ChatSide side, char c);

  const SplitHalf& Half(ChatSide side) const { return side == ChatSide::kSysop ? sysop_ : caller_; }
  const Text& Prefix() const { return prefix_; }

 private:
  SplitHalf& HalfOf(ChatSide side) { return side == ChatSide::kSysop ? sysop_ : caller_; }
  void TypeCharacter(SplitHalf& half, char c);
  void Scroll(SplitHalf& half);

  SplitHalf sysop_{2, 10, kFirstColumn, 2, {}, {}};
  SplitHalf caller_{12, 21, kFirstColumn, 12, {}, {}};
  ChatSide side_ = ChatSide::kCaller;
  Text prefix_;
};

// The SPLIT frame of the caller's language and the two labels.
void ShowSplitFrame();
// A local extended key in split chat (F1, Alt-V, Alt-R, Alt-Q); true when it
// ends the chat.
bool SplitChatHotKey(uint8_t scan_code);
void SplitChat();

}  // namespace orv
