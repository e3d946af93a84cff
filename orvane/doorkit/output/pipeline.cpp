#include "orvane/doorkit/output/pipeline.h"

#include <cstring>
#include <string>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/doorkit/output/coded_text.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/platform/console/screen.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

constexpr int kCaptureLimit = 79;

void CaptureWrite(const std::string& bytes) {
  TextFile& capture = Kit().Capture;
  const int err = capture.Write(bytes);
  if (err != kDosOk) RunError(err, Text(capture.Path()));
}

// The capture copy: colour codes stripped, the rest expanded without actions.
std::string CaptureCopy(const Text& text) {
  Pieces copy;
  ExpandCodes(StripColourCodes(text), &copy, false);
  std::string bytes;
  for (const Text& piece : copy) bytes += piece.View();
  return bytes;
}

// Expands with actions and draws the result; actions happen before any of
// it is shown.
Pieces ExpandAndShow(const Text& text) {
  Pieces pieces;
  ExpandCodes(text, &pieces, true);
  for (const Text& piece : pieces) LocalAnsiWrite(piece.View());
  return pieces;
}

// The caller's bytes: sent, or in a local session only shown to a watch of
// the caller's screen (the sysop is the caller there).
void CallerSend(const Text& text) {
  if (!Drop().LocalSession()) {
    ComSend(text);
  } else {
    ComWatchLocal(text.View());
  }
}

void CallerSendLn(const Text& text) {
  if (!Drop().LocalSession()) {
    ComSendLn(text);
  } else {
    ComWatchLocal(text.View());
    ComWatchLocal("\r\n");
  }
}

void SendPieces(const Pieces& pieces) {
  for (const Text& piece : pieces) {
    if (!piece.Empty()) CallerSend(piece);
  }
}

// A caller's text with each control character as "?": stored bytes must not
// drive the next caller's terminal, the sysop's or the local screen. Bytes
// from 128 on are CP437 letters and stay.
Text ControlsShown(const Text& text) {
  Text shown;
  for (char c : text.View()) shown += ShownControl(c);
  return shown;
}

void ScreenNewLine() {
  Screen().CarriageReturn();
  Screen().LineFeed();
}

// What ExpandAndShow does for a text made of prepared colours: its local
// copy drawn and its caller bytes into `bytes` (their count returned), all
// in one piece, as the expansion would leave so short a text.
int ShowPrepared(const CodedText& text, char* bytes) {
  const bool ansi = CallerHasAnsi();
  const int n = text.CallerBytes(ansi, bytes);
  if (Ansi().AnsiPending.Empty()) {
    text.Draw(ansi);
  } else {
    // A sequence left open before: the bytes go on with it.
    LocalAnsiWrite(std::string_view(bytes, static_cast<size_t>(n)));
  }
  return n;
}

// Its capture copy: StripColourCodes leaves the plain characters alone.
std::string PreparedCaptureCopy(const CodedText& text) {
  return text.CaptureCopy(kCaptureLimit).Str();
}

// A line written: with page pause on, a full page asks "more".
void CountLine() {
  DoorSession& session = Session();
  ++session.LineCount;
  if (session.LineCount >= Drop().PageLength() && session.PagePause) {
    session.LineCount = 1;
    MorePrompt();
  }
}

void SendBytes(const char* bytes, int n) {
  if (n > 0) CallerSend(Text(std::string_view(bytes, static_cast<size_t>(n))));
}

}  // namespace

Text StripColourCodes(const Text& text) {
  Text result;
  int i = 0;
  while (i < text.Length() && result.Length() < kCaptureLimit) {
    const bool colour =
        text[i] == '@' && i + 1 < text.Length() && (text[i + 1] == 'X' || text[i + 1] == 'x');
    if (colour) {
      i += 4;  // whatever the digits are; the loop never reads past the end
    } else {
      result += text[i];
      ++i;
    }
  }
  return result;
}

void DoorWrite(const Text& text) {
  const Pieces pieces = ExpandAndShow(text);
  if (Drop().CaptureOn()) CaptureWrite(CaptureCopy(text));
  SendPieces(pieces);
}

void DoorWriteLn(const Text& text) {
  const Pieces pieces = ExpandAndShow(text);
  LocalAnsiPut('\r');
  ScreenNewLine();
  if (Drop().CaptureOn()) CaptureWrite(CaptureCopy(text) + "\r\n");
  SendPieces(pieces);
  CallerSendLn(Text());
  CountLine();
}

void DoorWrite(const CodedText& text) {
  if (!text.Prepared()) {
    DoorWrite(text.Source());
    return;
  }
  char bytes[CodedText::kMaxBytes];
  const int n = ShowPrepared(text, bytes);
  if (Drop().CaptureOn()) CaptureWrite(PreparedCaptureCopy(text));
  SendBytes(bytes, n);
}

void DoorWriteLn(const CodedText& text) {
  if (!text.Prepared()) {
    DoorWriteLn(text.Source());
    return;
  }
  char bytes[CodedText::kMaxBytes];
  const int n = ShowPrepared(text, bytes);
  LocalAnsiPut('\r');
  ScreenNewLine();
  if (Drop().CaptureOn()) CaptureWrite(PreparedCaptureCopy(text) + "\r\n");
  SendBytes(bytes, n);
  CallerSendLn(Text());
  CountLine();
}

namespace {

// A whole line's caller bytes and capture copy, gathered before either is
// written.
struct LineOut {
  static constexpr int kMaxBytes = 8192;
  char bytes[kMaxBytes + CodedText::kShowSlack];
  int length = 0;
  // Where the characters not yet drawn on the local screen start.
  int run_from = 0;
  std::string capture;
};

bool LineFits(std::span<const CodedText> pieces, std::span<const bool> from_record,
              const CodedText& end) {
  if (!Ansi().AnsiPending.Empty() || !end.Prepared()) return false;
  int bytes = CodedText::kMaxBytes;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!from_record[i] && !pieces[i].Prepared()) return false;
    bytes += from_record[i] ? pieces[i].Source().Length() : CodedText::kMaxBytes;
  }
  return bytes <= LineOut::kMaxBytes;
}

// The capture copy apart: a row without one then costs no more than Show.
void AddCapture(const CodedText& text, LineOut* out) {
  out->capture += PreparedCaptureCopy(text);
}

void AddPrepared(const CodedText& text, bool ansi, bool capture, LineOut* out) {
  out->length = text.ShowInLine(ansi, out->bytes, out->length, &out->run_from);
  if (capture) AddCapture(text, out);
}

// ControlsShown straight into the line's bytes.
void AddCallerText(const Text& text, bool capture, LineOut* out) {
  char* const shown = out->bytes + out->length;
  const auto n = static_cast<size_t>(text.Length());
  // No control is left in it, so it draws as plain characters, with the
  // run it is part of.
  for (size_t i = 0; i < n; ++i) shown[i] = ShownControl(text.Data()[i]);
  if (capture) out->capture.append(shown, n);
  out->length += static_cast<int>(n);
}

// The row's bytes and its line end in one send.
void SendLine(const LineOut& out) {
  const std::string_view bytes(out.bytes, static_cast<size_t>(out.length));
  if (!Drop().LocalSession()) {
    ComSendLine(bytes);
  } else {
    ComWatchLocal(bytes);
    ComWatchLocal("\r\n");
  }
}

}  // namespace

void DoorWriteLn(std::span<const CodedText> pieces, std::span<const bool> from_record,
                 const CodedText& end) {
  if (!LineFits(pieces, from_record, end)) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (from_record[i]) {
        DoorWriteText(pieces[i].Source());
      } else {
        DoorWrite(pieces[i]);
      }
    }
    DoorWriteLn(end);
    return;
  }
  const bool ansi = CallerHasAnsi();
  const bool capture = Drop().CaptureOn();
  LineOut out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (from_record[i]) {
      AddCallerText(pieces[i].Source(), capture, &out);
    } else {
      AddPrepared(pieces[i], ansi, capture, &out);
    }
  }
  AddPrepared(end, ansi, capture, &out);
  LocalPutRun(out.bytes + out.run_from, static_cast<size_t>(out.length - out.run_from));
  LocalAnsiPut('\r');
  ScreenNewLine();
  if (capture) CaptureWrite(out.capture + "\r\n");
  SendLine(out);
  CountLine();
}

void DoorWriteText(const Text& text) {
  const Text shown = ControlsShown(text);
  LocalAnsiWrite(shown.View());
  if (Drop().CaptureOn()) CaptureWrite(shown.Str());
  if (!shown.Empty()) CallerSend(shown);
}

void DoorWriteSequence(const Text& bytes) {
  LocalAnsiWrite(bytes.View());
  CallerSend(bytes);
}

void DoorWriteMade(std::string_view bytes, std::string_view capture, bool seen) {
  DoorWriteMadeCopy(capture);
  DoorSendMade(bytes, seen);
}

void DoorWriteMadeCopy(std::string_view capture) {
  if (Drop().CaptureOn()) {
    TextFile& file = Kit().Capture;
    const int err = file.Write(capture);
    if (err != kDosOk) RunError(err, Text(file.Path()));
  }
}

void DoorSendMade(std::string_view bytes, bool seen) {
  for (size_t at = 0; at < bytes.size(); at += Text::kMax) {
    const Text piece(bytes.substr(at, Text::kMax));
    if (!seen) {
      CallerSend(piece);
    } else if (!Drop().LocalSession()) {
      ComSendSeen(piece);
    }
  }
}

void DoorWriteRaw(const Text& text) {
  if (Drop().CaptureOn()) CaptureWrite(text.Str());
  for (char c : text.View()) Screen().Write(c);
  CallerSend(text);
}

void DoorWriteLnRaw(const Text& text) {
  if (Drop().CaptureOn()) CaptureWrite(text.Str() + "\r\n");
  for (char c : text.View()) Screen().Write(c);
  ScreenNewLine();
  ++Session().LineCount;
  CallerSendLn(text);
}

}  // namespace orv
