#pragma once

namespace orv {

// Sysop chats: line chat (F1, F2) and split chat (F3).
void LineChat(int mode);
void SplitChat();

}  // namespace orv
