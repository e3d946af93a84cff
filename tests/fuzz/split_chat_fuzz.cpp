// Split chat's screen fed keys from both sides in any order: each half's
// cursor stays in its own rows and columns, the local cursor in the window,
// and a half's lines never outgrow a row.
#include <string>

#include "orvane/doorkit/chat/split_chat.h"
#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/system_config.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/clock.h"

namespace {

void CheckHalf(const orv::SplitHalf& h, int first_row, int last_row) {
  FUZZ_CHECK(h.first_row == first_row && h.last_row == last_row);
  FUZZ_CHECK(h.row >= first_row && h.row <= last_row);
  FUZZ_CHECK(h.column >= orv::SplitChatScreen::kFirstColumn &&
             h.column <= orv::SplitChatScreen::kLastColumn + 1);
  const int width = orv::SplitChatScreen::kLastColumn - orv::SplitChatScreen::kFirstColumn + 1;
  FUZZ_CHECK(h.current.Length() <= width && h.previous.Length() <= width);
  FUZZ_CHECK(h.current.Length() == h.column - orv::SplitChatScreen::kFirstColumn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::StartKit();
  orv::ResetAnsiState();
  orv::Screen().SetMode(25);
  orv::ClockSetManual(orv::ClockTime{2026, 12, 22, 12, 0, 0, 0});
  orv::Drop().SetLocalSession(true);
  orv::Drop().SetGraphicsMode("ANS");
  orv::Config().SetHomePath(orv::Text(orv::fuzz::BoardDir()));
  orv::Session().ScreenRows = 25;

  orv::fuzz::Input in(data, size);
  try {
    orv::SplitChatScreen chat;
    // Each key: a byte whose low bit names the side, then the key itself;
    // only what the chat loop hands on (typed characters, CR, BS) reaches it.
    while (in.Left() >= 2) {
      const orv::ChatSide side = (in.Byte() & 1) ? orv::ChatSide::kSysop : orv::ChatSide::kCaller;
      const char key = static_cast<char>(in.Byte());
      if (!orv::IsChatCharacter(key)) continue;
      chat.Type(side, key);
      CheckHalf(chat.Half(orv::ChatSide::kSysop), 2, 10);
      CheckHalf(chat.Half(orv::ChatSide::kCaller), 12, 21);
      const orv::TextScreen& s = orv::Screen();
      FUZZ_CHECK(s.CursorRow() >= s.WindowTop() && s.CursorRow() <= s.WindowBottom());
    }
  } catch (const orv::TerminateSignal&) {
    // A stop of the kit is a clean end.
  }
  orv::fuzz::EndRun();
  orv::fuzz::ClearBoardDir();
  return 0;
}
