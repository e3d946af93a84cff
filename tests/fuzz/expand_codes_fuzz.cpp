// Code expansion of any text, both passes, for any caller's drop record: no
// crash, no hang, the prompts never take more keys than they are given, and
// a text with no code in it comes out as it went in.
#include <cstring>
#include <string>

#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/clock.h"

namespace {

std::string Joined(const orv::Pieces& p) {
  return p[0].Str() + p[1].Str() + p[2].Str();
}

// The text with everything that could start a code or a prompt replaced.
std::string Plain(const std::string& text) {
  std::string s = text;
  for (char& c : s) {
    if (c == '@') c = '#';
    if (c == ':') c = ';';
    if (c == '\x01') c = '.';
  }
  return s;
}

void DrainKeys() {
  while (orv::ConsoleKeyPressed()) orv::ConsoleReadKey();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::Input in(data, size);
  orv::fuzz::StartKit();
  orv::ResetAnsiState();
  orv::Screen().SetMode(25);
  orv::ClockSetManual(orv::ClockTime{2026, 12, 22, 12, 30, 0, 0});
  DrainKeys();

  const uint8_t mode = in.Byte();
  std::string drop = in.Piece();
  drop.resize(orv::DropFileRecord::kSize, '\0');
  std::memcpy(orv::Drop().Data(), drop.data(), drop.size());
  if (mode % 3 == 1) orv::Drop().SetGraphicsMode("ANS");
  if (mode % 3 == 2) orv::Drop().SetGraphicsMode("ASC");
  orv::Drop().SetLocalSession(true);
  orv::Config().SetHomePath(orv::Text(orv::fuzz::BoardDir()));
  orv::Config().SetSystemPath(orv::Text(orv::fuzz::BoardDir()));
  orv::Config().SetLogPath(orv::Text(orv::fuzz::BoardDir()));
  orv::Session().ScreenRows = 25;
  orv::Session().SecondsAllowed = 3600;
  orv::Session().TimeLimitOn = false;

  const orv::Text text(in.Rest());
  // Answers for every prompt the text can ask for (a key prompt, a page
  // prompt the prompt's own line brings, the low-time warning's), and more.
  // Each answer is CR, which also ends a line read.
  const std::string keys(2 * static_cast<size_t>(text.Length()) + 8, '\r');
  orv::Pieces pieces;
  try {
    orv::ExpandCodes(text, &pieces, false);
    orv::ConsoleInjectKeys(keys);
    orv::ExpandCodes(text, &pieces, true);
    // Keys are left: no prompt asked again and again.
    FUZZ_CHECK(orv::ConsoleKeyPressed());
  } catch (const orv::TerminateSignal&) {
    // A run-time error or the end of the session is a clean stop.
  }
  DrainKeys();

  const orv::Text plain(Plain(text.Str()));
  orv::ExpandCodes(plain, &pieces, false);
  FUZZ_CHECK(Joined(pieces) == plain.Str());
  orv::ExpandCodes(plain, &pieces, true);
  FUZZ_CHECK(Joined(pieces) == plain.Str());

  orv::ClockReset();
  orv::ResetKit();
  return 0;
}
