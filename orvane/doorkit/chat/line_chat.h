// Line chat: both parties type into one text flow, each in its own colour;
// a word typed past the right margin is carried to the next line, and typed
// keys from WORDWRAP.CFG turn into their replacements.
#pragma once

#include "orvane/doorkit/chat/chat_pass.h"
#include "orvane/doorkit/chat/replacement_table.h"
#include "orvane/util/text.h"

namespace orv {

// The shared text flow of one line chat.
class LineChatFlow {
 public:
  static constexpr int kMargin = 78;

  // Starts at column 1 with an empty line, on the sysop's side and colour.
  explicit LineChatFlow(const ReplacementTable* table);
  // The side of the next character; the colour is taken anew on a change.
  void SetSide(ChatSide side);
  // One character to process: printable, CR or BS.
  void Type(char c);

  const Text& Line() const { return line_; }
  int Column() const { return column_; }
  const Text& Prefix() const { return prefix_; }

 private:
  void WrapAtMargin();
  void Replace();

  const ReplacementTable* table_;
  Text line_;
  int column_ = 1;
  ChatSide side_ = ChatSide::kSysop;
  Text prefix_;
};

void LineChat(int mode);

}  // namespace orv
