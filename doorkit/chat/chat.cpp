#include "doorkit/chat/chat.h"

namespace orv {

// Line chat and split chat come with the chat area; until then the keys that
// start them return at once.
void LineChat(int) {}
void SplitChat() {}

}  // namespace orv
