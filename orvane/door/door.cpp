/*
 * Runs a door's session from startup to close and passes its calls on to the kit's print, input,
 * screen and session functions. Construction starts the kit and has the caller's screen watched;
 * RunSession then runs the door's own function and turns however it finishes into an exit code;
 * destruction closes down what is still open. Input methods ask InputAfterEnd first and give an
 * empty answer when it returns true. Where they go on, BeforeInput normally hands over the current
 * prompt line first. The end state kept by session_end links these parts.
 */
#include "orvane/door.h"

#include <exception>

#include "orvane/door/caller_prompt.h"
#include "orvane/door/door_close.h"
#include "orvane/door/key_reader.h"
#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/core/startup.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/dos/process.h"

namespace orv {
namespace {

Text FileOfLanguage(std::string_view name) {
  return LanguageDirectory() + "\\" + Text(name);
}

using session_end::InputAfterEnd;
using session_end::Output;

constexpr int kMostAtClose = 4;
// A null slot is free. Slots fill from the front, which gives the closing order.
void (*g_at_close[kMostAtClose])() = {};

}  // namespace

// The scan meets filled slots before the first free one, so a function registered twice is found
// and kept once.
void api::AtDoorClose(void (*fn)()) {
  for (auto& slot : g_at_close) {
    if (slot == fn) return;
    if (slot == nullptr) {
      slot = fn;
      return;
    }
  }
}

void api::RunDoorClose() {
  for (auto& slot : g_at_close) {
    if (slot == nullptr) continue;
    void (*fn)() = slot;
    // Cleared before the call, so a second RunDoorClose, even one made from inside `fn`, does not
    // run it again.
    slot = nullptr;
    fn();
  }
}

Door::Door(int argc, char** argv, const DoorInfo& info) {
  // Must come first: it may print the usage and exit the process, and nothing has been started by
  // then that would need closing.
  door_help::HandleHelp(argc, argv, info);
  SetCommandLine(argc, argv);
  InstallHeapOverflowStop();
  ConsoleStart();
  UartReset();
  DoorStartup();
  Session().SessionLogged = true;
  Session().IdleWarning = true;
  // Qualified because inside Door the plain name `Caller` finds the member function, not the type.
  // Read after DoorStartup, so the watched screen gets the size known once startup is done.
  const orv::Caller caller = session_info::CurrentCaller();
  screen::Watch(caller.screen_columns, caller.screen_rows);
}

Door::~Door() {
  // Runs before the test for an ended session, so registered parts are closed on both paths. The
  // steps after that test are only for a session that has not ended yet.
  api::RunDoorClose();
  if (session_end::Ended()) return;
  session_end::Disarm();
  DoorClose();
  LinesFlushAll();
  ConsoleStop();
}

// The tries are nested because a handler's own throw is not caught by its sibling handlers: a
// SessionEnded thrown while a door error is being reported reaches the outer catch, which takes
// its exit code. If the session has already ended on entry, `session` is not run and the earlier
// code is returned.
int Door::RunSession(const std::function<int()>& session) {
  if (session_end::Ended()) return session_end::LastEnd().exit_code;
  const session_end::RunScope run;
  try {
    try {
      const int code = session();
      // Ended is asked again afterwards. If the session ended with code 3 and the door swallowed
      // that exception and returned 0, the result is 3.
      session_end::EndOnReturn();
      // A door that caught the end and returned still ends with its code.
      return session_end::Ended() ? session_end::LastEnd().exit_code : code;
    } catch (const SessionEnded&) {
      // Caught ahead of the general handlers, which would otherwise report a normal end as a door
      // error.
      throw;
    } catch (const std::exception& e) {
      // An exception that arrives after the end, such as one from the door's own cleanup, does not
      // replace the end already recorded.
      if (!session_end::Ended()) session_end::EndOnDoorError(e.what());
    } catch (...) {
      if (!session_end::Ended()) session_end::EndOnDoorError("an exception of unknown type");
    }
  } catch (const SessionEnded& end) {
    return end.exit_code;
  }
  // Reached when an error handler above finishes without throwing; the recorded end supplies the
  // code.
  return session_end::LastEnd().exit_code;
}

void Door::OnEnd(std::function<void()> fn) {
  session_end::AddOnEnd(std::move(fn));
}

void Door::OnChatEnd(std::function<void()> fn) {
  api::AddOnChatEnd(std::move(fn));
}

std::optional<SessionEnded> Door::Ended() const {
  if (!session_end::Ended()) return std::nullopt;
  return session_end::LastEnd();
}

void Door::PrintLn() {
  Output([] { print::WriteDoorText("\r\n"); });
}

void Door::PrintText(std::string_view text) {
  Output([&] { print::WriteCallerText(text); });
}

void Door::PrintTextLn(std::string_view text) {
  Output([&] { print::WriteCallerText(text); });
  PrintLn();
}

void Door::PrintRaw(std::string_view text) {
  Output([&] { print::WriteRawText(text); });
}

void Door::PrintRawLn(std::string_view text) {
  Output([&] { print::WriteRawText(text); });
  PrintLn();
}

void Door::Clear() {
  Output([] { print::WriteDoorText("@CLS@"); });
}

void Door::Flush() {
  if (InputAfterEnd()) return;
  BeforeInput();
  print::Flush();
}

bool Door::ShowFile(std::string_view name) {
  // An empty name would leave just the language directory and a backslash, which names no file.
  if (session_end::Ended() || name.empty()) return false;
  return DisplayFileAnyVariant(FileOfLanguage(name));
}

void Door::BeforeInput() {
  // Taken afresh for each call, since the door may have printed a new prompt since the last one.
  api::SetPromptText(Text(print::PromptLine()));
}

Key Door::GetKey() {
  if (InputAfterEnd()) return {};
  BeforeInput();
  return api::GetKey();
}

std::optional<Key> Door::KeyReady() {
  if (InputAfterEnd()) return std::nullopt;
  BeforeInput();
  return api::KeyReady();
}

char Door::GetAnswer(std::string_view keys) {
  // 0 stands for "no answer, the session is over", so a door's loop over answers has to treat it
  // apart from its keys.
  if (InputAfterEnd()) return 0;
  BeforeInput();
  return api::GetAnswer(keys);
}

std::string Door::InputLine(size_t max, const InputOptions& options) {
  if (InputAfterEnd()) return {};
  BeforeInput();
  return api::InputLine(max, options);
}

char Door::HotkeyMenu(std::string_view file, std::string_view keys) {
  if (InputAfterEnd()) return 0;
  BeforeInput();
  return api::HotkeyMenu(FileOfLanguage(file), keys);
}

std::optional<size_t> Door::LightbarMenu(const std::vector<MenuItem>& items,
                                         const MenuOptions& options) {
  if (InputAfterEnd()) return std::nullopt;
  BeforeInput();
  // The `orv::` is needed: unqualified, the name would find this member and call itself without
  // end. The same holds for PopupMenu, EditLine and SetIdleLimit.
  return orv::LightbarMenu(items, options);
}

std::optional<size_t> Door::PopupMenu(const std::vector<MenuItem>& items,
                                      const MenuOptions& options) {
  if (InputAfterEnd()) return std::nullopt;
  BeforeInput();
  return orv::PopupMenu(items, options);
}

std::optional<std::string> Door::EditLine(std::string_view initial, size_t max,
                                          const EditOptions& options) {
  if (InputAfterEnd()) return std::nullopt;
  BeforeInput();
  return orv::EditLine(initial, max, options);
}

void Door::PressAnyKey() {
  if (InputAfterEnd()) return;
  print::PressKeyPrompt();
}

orv::Caller Door::Caller() const {
  return session_info::CurrentCaller();
}

orv::BoardInfo Door::Board() const {
  return session_info::CurrentBoard();
}

std::string Door::Directory() const {
  return session_info::DoorDirectory();
}

std::vector<std::string> Door::Arguments() const {
  return session_info::DoorArguments();
}

int Door::MinutesLeft() {
  // Only the prompt update is skipped after the end; the minutes are still answered.
  if (!session_end::Ended()) BeforeInput();
  return session_info::MinutesLeftNow();
}

void Door::Log(std::string_view text) {
  session_info::LogText(text);
}

void Door::SetIdleLimit(int minutes) {
  // Without a built session the call is dropped, not remembered for later.
  if (SessionBuilt()) orv::SetIdleLimit(minutes, true);
}

void Door::LogSession(bool on) {
  if (SessionBuilt()) Session().SessionLogged = on;
}

bool Door::MoveTo(int column, int row) {
  return screen::MoveTo(column, row);
}

bool Door::Colour(uint8_t attribute) {
  return screen::Colour(attribute);
}

void Door::Repeat(char c, int count) {
  screen::Repeat(c, count);
}

bool Door::Fill(const Rect& area, char c) {
  return screen::Fill(area, c);
}

bool Door::DrawBox(const Rect& area, BoxStyle style, std::string_view title) {
  return screen::DrawBox(area, style, title);
}

std::optional<std::vector<std::string>> Door::EditText(const std::vector<std::string>& lines,
                                                       const EditTextOptions& options) {
  if (InputAfterEnd()) return std::nullopt;
  BeforeInput();
  return api::EditText(lines, options);
}

void Door::Sleep(std::chrono::milliseconds duration) {
  if (InputAfterEnd()) return;
  BeforeInput();
  api::Sleep(duration);
}

PageAnswer Door::PageSysop(std::string_view reason, const PageOptions& options) {
  if (InputAfterEnd()) return PageAnswer::TimedOut;
  BeforeInput();
  return api::PageSysop(reason, options);
}

void Door::AddMinutes(int minutes) {
  if (session_end::Ended()) return;
  api::AddMinutes(minutes);
}

TerminalProbe Door::ProbeTerminal(std::chrono::milliseconds timeout) {
  if (InputAfterEnd()) return {};
  return api::ProbeTerminal(timeout);
}

}  // namespace orv
