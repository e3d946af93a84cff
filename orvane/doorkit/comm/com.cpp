#include "orvane/doorkit/comm/com.h"

#include "orvane/doorkit/comm/com_port.h"
#include "orvane/doorkit/comm/testing.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/signal_end.h"

namespace orv {
namespace {

ComPort* g_opened = nullptr;
bool g_chosen = false;
CallerBytesWatch g_watch = nullptr;

// The settings never change during a run, so the choice made at open holds;
// before an open the settings decide each time.
ComPort* Active() {
  return g_chosen ? g_opened : ChooseComPort();
}

}  // namespace

ComPort* ChooseComPort() {
  const SystemConfigRecord& c = Config();
  if (c.BaudRate() == 0) return nullptr;
  switch (c.CommType()) {
    case 1:
      return &FossilComPort();
    case 2:
      return &UartComPort();
    default:
      return nullptr;
  }
}

void ComResetForTests() {
  g_opened = nullptr;
  g_chosen = false;
}

void ComOpen() {
  g_opened = ChooseComPort();
  g_chosen = true;
  if (g_opened) g_opened->Open();
}

void ComClose() {
  if (ComPort* p = Active()) p->Close();
}

// A signal that came while the text went out (a caller who stopped reading
// holds the write) ends the session here.
void ComSend(const Text& text) {
  if (g_watch) g_watch(text.View());
  if (ComPort* p = Active()) p->Send(text);
  EndSessionOnSignal();
}

void ComSendLn(const Text& text) {
  if (g_watch) {
    g_watch(text.View());
    g_watch("\r\n");
  }
  if (ComPort* p = Active()) p->SendLn(text);
  EndSessionOnSignal();
}

void ComSendLine(std::string_view bytes) {
  if (g_watch) {
    g_watch(bytes);
    g_watch("\r\n");
  }
  if (ComPort* p = Active()) p->SendLineBytes(bytes);
  EndSessionOnSignal();
}

void ComSendSeen(const Text& text) {
  if (ComPort* p = Active()) p->Send(text);
  EndSessionOnSignal();
}

void SetCallerBytesWatch(CallerBytesWatch watch) {
  g_watch = watch;
}

CallerBytesWatch CurrentCallerBytesWatch() {
  return g_watch;
}

void ComWatchLocal(std::string_view bytes) {
  if (g_watch) g_watch(bytes);
}

bool ComCharReady() {
  ComPort* p = Active();
  return p && p->CharReady();
}

char ComReadChar() {
  ComPort* p = Active();
  return p ? p->ReadChar() : '\0';
}

bool ComCarrier() {
  ComPort* p = Active();
  return p && p->Carrier();
}

bool ComRinging() {
  ComPort* p = Active();
  return p && p->Ringing();
}

void ComPurgeInput() {
  if (ComPort* p = Active()) p->PurgeInput();
}

void ComHangup() {
  if (ComPort* p = Active()) p->Hangup();
}

int ComPollFd() {
  ComPort* p = Active();
  return p ? p->PollFd() : -1;
}

bool ComHangupWakesPoll() {
  ComPort* p = Active();
  return p && p->HangupWakesPoll();
}

}  // namespace orv
