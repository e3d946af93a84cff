// Waits of the door that read no keys, a sleep and a page of the sysop, with
// supervision as a key wait runs it; and the caller's time changed as the
// sysop's PgUp and PgDn change it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace orv {

// How a page of the sysop ended.
enum class PageAnswer : uint8_t {
  Chatted,   // the sysop answered with a chat (F1, F2 or F3), now over
  TimedOut,  // nobody answered within the page's wait
};

struct PageOptions {
  // How long the sysop has to answer, on the kit's clock.
  std::chrono::milliseconds wait = std::chrono::seconds(30);
};

namespace api {

// Waits `duration` on the kit's clock. The carrier, the time limit and the
// board's events are watched and the sysop's hot keys act, as in a key wait;
// keys either side types wait for the door's next key call. A hang-up or the
// end of the caller's time ends the session here.
void Sleep(std::chrono::milliseconds duration);
// The caller pages the sysop: the caller's name blinks on the status row,
// row 2 shows " Page: " and `reason` (caller text), the sysop's terminal
// rings now and every few seconds, and the page is in the node log. It waits
// as Sleep does until the sysop starts a chat (answered when the chat is
// over) or `options.wait` has passed. A page that timed out stays on the
// status rows until they are drawn again; the name blinks until a chat.
PageAnswer PageSysop(std::string_view reason, const PageOptions& options = {});
// Gives the caller `minutes` more (fewer, when negative), as PgUp and PgDn
// do: counted at once, so taking the last of the time ends the session.
void AddMinutes(int minutes);

}  // namespace api
}  // namespace orv
