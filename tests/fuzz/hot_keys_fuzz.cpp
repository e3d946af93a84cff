// The sysop's hot keys in a local session: a sequence of local extended keys
// into the key routine's and the chat's dispatchers, with the rest of the
// input as the keys their actions read (chats, the file prompt, prompts).
// Every action comes back or ends the session cleanly, the cursor stays in
// the window, and the files it writes (capture, blacklist, node file) stay
// in our own board directory, removed after each run.
#include <string>

#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/system_config.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::StartKit();
  orv::ResetAnsiState();
  orv::Screen().SetMode(25);
  // A fast clock: a wait with no key left ends at the idle limit soon.
  FUZZ_CHECK(orv::ClockConfigure("2026-12-22T12:00:00*20000"));
  while (orv::ConsoleKeyPressed()) orv::ConsoleReadKey();
  const orv::Text dir(orv::fuzz::BoardDir());
  orv::Config().SetHomePath(dir);
  orv::Config().SetSystemPath(dir);
  orv::Config().SetLogPath(dir);
  for (int n = 1; n <= orv::SystemConfigRecord::kLanguageCount; ++n) {
    orv::Config().SetLanguagePath(n, dir);
  }
  orv::Drop().SetLocalSession(true);
  orv::Drop().SetDropNodeNumber(1);
  orv::Drop().SetGraphicsMode("ANS");
  orv::Drop().SetSecondsLeft(3600);
  orv::Session().ScreenRows = 25;
  orv::Session().SecondsAllowed = 3600;

  orv::fuzz::Input in(data, size);
  const std::string scans = in.Piece();
  // What the actions read, then enough ESC and CR to end every chat and
  // prompt the keys can start: a local chat has no time limit and waits for
  // the sysop's ESC, however long that takes.
  std::string keys = in.Rest();
  for (size_t i = 0; i < 4 * scans.size() + 8; ++i) keys += "\r\x1b";
  orv::ConsoleInjectKeys(keys);
  try {
    for (size_t i = 0; i < scans.size(); ++i) {
      const uint8_t scan = static_cast<uint8_t>(scans[i]);
      // The low bit of the key's index picks the dispatcher: chat or not.
      if (i % 2 == 0) {
        orv::GetKeyHotKey(scan);
      } else {
        orv::ChatHotKey(scan);
      }
      const orv::TextScreen& s = orv::Screen();
      FUZZ_CHECK(s.CursorRow() >= s.WindowTop() && s.CursorRow() <= s.WindowBottom());
      FUZZ_CHECK(s.CursorColumn() >= s.WindowLeft() && s.CursorColumn() <= s.WindowRight());
    }
  } catch (const orv::TerminateSignal&) {
    // The keys that end a session end it through the kit's stop.
  }
  orv::fuzz::EndRun();
  orv::fuzz::ClearBoardDir();
  return 0;
}
