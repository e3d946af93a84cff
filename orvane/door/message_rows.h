// Where a message from another node goes while the caller waits in one of
// the toolbox's widgets. Over a widget placed on the screen (a lightbar, a
// field or the editor on the screen, anything in a window) it takes the
// screen's last rows, and what was under them is put back at his next key;
// at a hot-key menu (or a plain field) it goes above the prompt, which is
// drawn again as the caller saw it. Other waits write it above their prompt
// text (nodes::Deliver).
#pragma once

#include <optional>
#include <vector>

#include "orvane/door/caller_screen.h"
#include "orvane/door/nodes.h"

namespace orv::screen {

// A widget placed on the caller's screen waits for keys while it lives.
class PositionedWait {
 public:
  PositionedWait();
  ~PositionedWait();
  PositionedWait(const PositionedWait&) = delete;
  PositionedWait& operator=(const PositionedWait&) = delete;
};

// A line wait whose prompt is what the cursor's row shows now, up to the
// cursor (a hot-key menu's last line), while it lives.
class PromptOnScreen {
 public:
  PromptOnScreen();
  ~PromptOnScreen();
  PromptOnScreen(const PromptOnScreen&) = delete;
  PromptOnScreen& operator=(const PromptOnScreen&) = delete;

 private:
  std::optional<std::vector<ScreenCell>> previous_;
};

// The most of the screen's last rows messages take at once; the oldest
// rows give way to newer ones.
inline constexpr int kMostMessageRows = 8;

// Shows the messages as the caller's wait needs them: nothing when the wait
// is none of the above (its prompt text is written again), else whether the
// wait must write its typed text again.
std::optional<bool> ShowMessagesInWidget(const std::vector<NodeMessage>& messages);
// A message on a line of its own, in the door's colours around the caller
// texts, which go out as text.
void WriteMessageLine(const NodeMessage& message);
// A key came: the rows under the messages shown put back, where they still
// show the messages.
void PutBackUnderMessages();

}  // namespace orv::screen
