#include "orvane/door.h"

#include <exception>

#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/board_drop_start.h"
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

// After the end an input has nothing to wait on: it ends the session again,
// except while the door's stack unwinds, where it answers nothing.
bool InputAfterEnd() {
  if (!session_end::Ended()) return false;
  if (std::uncaught_exceptions() == 0) session_end::ThrowEnded();
  return true;
}

}  // namespace

Door::Door(int argc, char** argv) {
  SetCommandLine(argc, argv);
  InstallHeapOverflowStop();
  ConsoleStart();
  UartReset();
  DoorStartup();
  Session().SessionLogged = true;
  const BoardDropFile& file = StartDropFile();
  screen::Watch(file.screen_columns > 0 ? file.screen_columns : 80,
                file.screen_rows > 0 ? file.screen_rows : 25);
}

Door::~Door() {
  if (session_end::Ended()) return;
  session_end::Disarm();
  DoorClose();
  LinesFlushAll();
  ConsoleStop();
}

int Door::RunSession(const std::function<int()>& session) {
  if (session_end::Ended()) return session_end::LastEnd().exit_code;
  session_end::Arm();
  try {
    try {
      const int code = session();
      session_end::Disarm();
      // A door that caught the end and returned still ends with its code.
      return session_end::Ended() ? session_end::LastEnd().exit_code : code;
    } catch (const SessionEnded&) {
      throw;
    } catch (const std::exception& e) {
      if (!session_end::Ended()) session_end::EndOnDoorError(e.what());
    } catch (...) {
      if (!session_end::Ended()) session_end::EndOnDoorError("an exception of unknown type");
    }
  } catch (const SessionEnded& end) {
    session_end::Disarm();
    return end.exit_code;
  }
  session_end::Disarm();
  return session_end::LastEnd().exit_code;
}

void Door::OnEnd(std::function<void()> fn) {
  session_end::AddOnEnd(std::move(fn));
}

std::optional<SessionEnded> Door::Ended() const {
  if (!session_end::Ended()) return std::nullopt;
  return session_end::LastEnd();
}

void Door::PrintLn() {
  print::WriteDoorText("\r\n");
}

void Door::PrintText(std::string_view text) {
  print::WriteCallerText(text);
}

void Door::PrintTextLn(std::string_view text) {
  print::WriteCallerText(text);
  PrintLn();
}

void Door::PrintRaw(std::string_view text) {
  print::WriteRawText(text);
}

void Door::PrintRawLn(std::string_view text) {
  print::WriteRawText(text);
  PrintLn();
}

bool Door::ShowFile(std::string_view name) {
  if (session_end::Ended() || name.empty()) return false;
  return DisplayFile(FileOfLanguage(name));
}

void Door::BeforeInput() {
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
  PressKeyPrompt();
}

orv::Caller Door::Caller() const {
  return session_info::CurrentCaller();
}

int Door::MinutesLeft() {
  if (!session_end::Ended()) BeforeInput();
  return session_info::MinutesLeftNow();
}

void Door::Log(std::string_view text) {
  session_info::LogText(text);
}

void Door::LogSession(bool on) {
  if (Kit().Kit != nullptr && Kit().Kit->Session != nullptr) Session().SessionLogged = on;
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

}  // namespace orv
