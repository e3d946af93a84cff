#include "orvane/doorkit/chat/line_chat.h"

#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/util/strings.h"

namespace orv {

LineChatFlow::LineChatFlow(const ReplacementTable* table)
    : table_(table), prefix_(ChatColourPrefix(ChatSide::kSysop)) {}

void LineChatFlow::SetSide(ChatSide side) {
  if (side == side_) return;
  side_ = side;
  prefix_ = ChatColourPrefix(side);
}

void LineChatFlow::Type(char c) {
  if (column_ > kMargin && c != kChatCr && c != kChatBs && c != ' ') WrapAtMargin();
  if (c == kChatBs) {
    if (column_ > 1) {
      EraseLeft(1);
      line_.DropLast(1);
      --column_;
    }
  } else if (c == kChatCr) {
    DoorWriteLn("");
    column_ = 1;
    line_.Clear();
  } else {
    // Spaces never wrap, but the line holds 255 characters: a full one goes
    // on at the start of the next, so the column still counts the line.
    if (line_.Length() == Text::kMax) {
      DoorWriteLn("");
      line_.Clear();
      column_ = 1;
    }
    // The colour is the board's; the character is the typist's, never a code.
    DoorWrite(prefix_);
    DoorWriteText(Text(1, c));
    line_ += c;
    ++column_;
    Replace();
  }
}

void LineChatFlow::WrapAtMargin() {
  const int words = ChatWordCount(line_);
  if ((words > 1 || line_[0] == ' ') && line_.Last() != ' ') {
    const Text word = NthWord(line_, words);
    EraseLeft(static_cast<uint8_t>(word.Length()));
    DoorWriteLn("");
    line_ = word;
    DoorWriteText(word);
    column_ = word.Length() + 1;
  } else {
    DoorWriteLn("");
    line_.Clear();
    column_ = 1;
  }
}

void LineChatFlow::Replace() {
  if (table_ == nullptr) return;
  for (int i = 0; i < table_->count; ++i) {
    const Text& entry = table_->entries[static_cast<size_t>(i)];
    const Text key = ReplacementKey(entry);
    const int length = key.Length();
    if (length == 0 || length > line_.Length()) continue;
    if (UpperCase(line_.Sub(line_.Length() - length)) != key) continue;
    EraseLeft(static_cast<uint8_t>(length));
    line_.DropLast(length);
    column_ -= length;
    // The sysop's own table: its replacements may carry codes.
    const Text replacement = ReplacementText(entry);
    if (column_ + replacement.Length() <= kMargin) {
      DoorWrite(prefix_ + replacement);
      line_ += replacement;
      column_ += replacement.Length();
    } else {
      DoorWriteLn("");
      DoorWrite(prefix_ + replacement);
      line_ = replacement;
      column_ = replacement.Length() + 1;
    }
  }
}

void LineChat(int mode) {
  const Text start = ChatStarted("Sysop started linechat.");
  const ReplacementTable table = LoadReplacementTable(ReplacementTablePath());
  Drop().SetSysopChatted(true);
  Drop().SetChatRequested(false);
  UpdateStatusLine();
  ChatLanguageCheck();
  DisplayFile(LanguageDirectory() + (mode == 2 ? "\\CHATSTA1" : "\\CHATSTAR"));
  LineChatFlow flow(&table);
  Session().PagePause = false;

  RunChatPasses(
      [&flow] {
        const char key = GetChatKey();
        // The local file viewer turns page pause on; the chat runs without
        // it, or a page of chat would stop at the more prompt.
        Session().PagePause = false;
        if (key == kChatEsc) return true;
        if (IsChatCharacter(key)) {
          flow.SetSide(ChatSide::kSysop);
          flow.Type(key);
        }
        return false;
      },
      [&flow](char key) {
        flow.SetSide(ChatSide::kCaller);
        flow.Type(key);
      });

  DisplayFile(LanguageDirectory() + "\\CHATEND");
  ChatEnded("Sysop ended linechat.", start);
}

}  // namespace orv
