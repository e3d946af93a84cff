// Every text-file reader on any bytes: the listing's settings, the events
// file, the conference files, the line chat's replacements (with typing
// through them). No crash, no hang, and what is read stays within the limits
// of the record it fills.
#include <unistd.h>

#include <string>

#include "orvane/doorkit/chat/chat_pass.h"
#include "orvane/doorkit/chat/line_chat.h"
#include "orvane/doorkit/chat/replacement_table.h"
#include "orvane/doorkit/files/conferences.h"
#include "orvane/doorkit/supervision/clock_texts.h"
#include "orvane/doorkit/supervision/events.h"
#include "lastcall/list_config.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/clock.h"

namespace {

using orv::fuzz::WriteBoardFile;

void ListSettings(const std::string& bytes) {
  WriteBoardFile("ORV-LIST.CFG", bytes);
  const orv::ListConfig config = orv::ReadListConfig("ORV-LIST.CFG");
  for (int n = 1; n <= orv::ListColors::kCount; ++n) {
    FUZZ_CHECK(config.colors(n).Length() <= orv::ListColors::kRoom);
  }
  FUZZ_CHECK(config.hidden.count >= 0 && config.hidden.count <= orv::HiddenNames::kMax);
  for (int i = 0; i < config.hidden.count; ++i) {
    FUZZ_CHECK(config.hidden.names[static_cast<size_t>(i)].Length() <= orv::HiddenNames::kRoom);
  }
}

void Events(orv::fuzz::Input& in) {
  const int hour = in.Byte() % 24, minute = in.Byte() % 60, second = in.Byte() % 60;
  orv::ClockSetManual(orv::ClockTime{2026, 12, 22, hour, minute, second, 0});
  orv::Session().LastEvent.SetTime(orv::Text(in.Take(in.Byte() % 6)));
  orv::Session().NextEvent.SetTime("00:00");
  orv::Session().NextEvent.flags = 1;
  WriteBoardFile("EVENTS.1", in.Rest());
  orv::LoadNextEvent();
  const orv::EventRecord& next = orv::Session().NextEvent;
  FUZZ_CHECK(next.time.Length() <= 5);
  FUZZ_CHECK(next.argument.Length() <= 30);
  // Only a line with a time a clock shows becomes the next event.
  FUZZ_CHECK(next.time == "00:00" || orv::IsEventTime(next.time));
}

void Conferences(orv::fuzz::Input& in) {
  const uint8_t which = in.Byte();
  const uint8_t conference = in.Byte();
  const std::string bytes = in.Rest();
  switch (which % 3) {
    case 0: {
      WriteBoardFile("CONFCFG.1", bytes);
      const orv::Text name = orv::ConferenceName(conference);
      FUZZ_CHECK(name.Length() <= 20);
      FUZZ_CHECK(name.View().find('_') == std::string_view::npos);
      const orv::Text dir = orv::ConferenceDirectory(conference);
      FUZZ_CHECK(dir.View().find(' ') == std::string_view::npos);
      break;
    }
    case 1: {
      // The conference's directory is the board; its file list is the input.
      WriteBoardFile("CONFCFG.1",
                     "CONF " + std::to_string(conference) + " x " + orv::fuzz::BoardDir() + "\r\n");
      WriteBoardFile("CONFDATA.1", bytes);
      orv::LastFileArea(conference);
      break;
    }
    default: {
      WriteBoardFile("ACC.NFO", bytes);
      const int16_t position = orv::ConferencePosition(conference);
      FUZZ_CHECK(position >= -1);
      if (conference == 0) FUZZ_CHECK(position == 0);
      break;
    }
  }
}

// The replacements, then the chat's text flow typed through with them.
void Replacements(orv::fuzz::Input& in) {
  WriteBoardFile("WORDWRAP.CFG", in.Piece());
  const orv::ReplacementTable table = orv::LoadReplacementTable(orv::ReplacementTablePath());
  FUZZ_CHECK(table.count >= 0 && table.count <= orv::ReplacementTable::kMost);
  for (int i = 0; i < table.count; ++i) {
    const orv::Text& entry = table.entries[static_cast<size_t>(i)];
    FUZZ_CHECK(entry.Length() == orv::ReplacementTable::kEntryWidth);
    const orv::Text key = orv::ReplacementKey(entry);
    FUZZ_CHECK(key.View().find('_') == std::string_view::npos);
    FUZZ_CHECK(orv::ReplacementText(entry).View().find('_') == std::string_view::npos);
  }

  orv::Drop().SetLocalSession(true);
  orv::Session().ScreenRows = 25;
  orv::Session().SecondsAllowed = 3600;
  orv::Session().TimeLimitOn = false;
  orv::Screen().SetMode(25);
  orv::Screen().Window(1, 3, orv::TextScreen::kColumns, 25);
  // Replacements are the sysop's and may hold prompts, one a character at
  // most, and each typed character may bring in every entry once: answers
  // for them all.
  const std::string typed = in.Rest().substr(0, 4096);
  size_t prompts = 4;
  for (int i = 0; i < table.count; ++i) {
    prompts +=
        static_cast<size_t>(orv::ReplacementText(table.entries[static_cast<size_t>(i)]).Length());
  }
  orv::ConsoleInjectKeys(std::string(typed.size() * prompts + 8, '\r'));
  orv::LineChatFlow flow(&table);
  for (char c : typed) {
    if (c == '\0') {
      flow.SetSide(flow.Prefix() == orv::ChatColourPrefix(orv::ChatSide::kSysop)
                       ? orv::ChatSide::kCaller
                       : orv::ChatSide::kSysop);
      continue;
    }
    if (!orv::IsChatCharacter(c)) continue;
    flow.Type(c);
    // The column is where the next character of the line goes.
    FUZZ_CHECK(flow.Column() == flow.Line().Length() + 1);
    const orv::TextScreen& s = orv::Screen();
    FUZZ_CHECK(s.CursorColumn() >= s.WindowLeft() && s.CursorColumn() <= s.WindowRight());
    FUZZ_CHECK(s.CursorRow() >= s.WindowTop() && s.CursorRow() <= s.WindowBottom());
  }
  FUZZ_CHECK(orv::ConsoleKeyPressed());
  while (orv::ConsoleKeyPressed()) orv::ConsoleReadKey();
}

}  // namespace

// The run changes directory: the corpus given on the command line must not
// depend on where it was started.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orv::fuzz::AbsoluteCorpusPaths(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool in_board = chdir(orv::fuzz::BoardDir().c_str()) == 0;
  FUZZ_CHECK(in_board);
  orv::fuzz::Input in(data, size);
  orv::fuzz::StartKit();
  const orv::Text home(orv::fuzz::BoardDir());
  orv::Config().SetHomePath(home);
  orv::Config().SetSystemPath(home);
  orv::Config().SetConfAccessPath(home);
  orv::Drop().SetDropNodeNumber(1);
  orv::Drop().SetConferenceAccess("ACC");
  try {
    switch (in.Byte() % 4) {
      case 0:
        ListSettings(in.Rest());
        break;
      case 1:
        Events(in);
        break;
      case 2:
        Conferences(in);
        break;
      default:
        Replacements(in);
        break;
    }
  } catch (const orv::TerminateSignal&) {
    // A read error stops the program: a clean stop here.
  }
  orv::fuzz::EndRun();
  return 0;
}
