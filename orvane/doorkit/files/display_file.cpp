#include "orvane/doorkit/files/display_file.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

constexpr char kEsc = 0x1B;
constexpr const char* kVariants[] = {".ORV", ".ANS", ".ASC"};

bool AnyVariantExists(const Text& base) {
  for (const char* ext : kVariants) {
    if (FileExists(base + ext)) return true;
  }
  return false;
}

bool EndsInAll(const Text& name) {
  return name.Length() >= 3 && UpperCase(name.Sub(name.Length() - 3, 3)) == "ALL";
}

// The name with "ALL" replaced by the caller's conference-access name.
Text ConferenceFileName(const Text& name) {
  return name.Sub(0, name.Length() - 3) + Drop().ConferenceAccess();
}

// DOS name splitting: the extension starts at the last dot of the last path
// component (dot included); a dot inside a directory name does not count.
Text ExtensionOf(const Text& name) {
  int dot = -1;
  for (int i = name.Length() - 1; i >= 0; --i) {
    const char c = name[i];
    if (c == '\\' || c == '/' || c == ':') break;
    if (c == '.') {
      dot = i;
      break;
    }
  }
  return dot < 0 ? Text() : name.Sub(dot);
}

// Without an extension: the colour-code variant when there is one, else the
// caller's graphics variant.
// With `ascii_fallback`, a missing graphics variant gives way to ".ASC";
// never the other way: an ASCII caller is not sent ANSI.
Text WithVariant(const Text& name, bool ascii_fallback = false) {
  if (!ExtensionOf(name).Empty()) return name;
  if (FileExists(name + ".ORV")) return name + ".ORV";
  const Text graphics = name + "." + Drop().GraphicsMode();
  if (ascii_fallback && !FileExists(graphics) && FileExists(name + ".ASC")) return name + ".ASC";
  return graphics;
}

bool KeepShowing(TextFile& file) {
  return !file.Eof() && !Session().FileDisplayOff;
}

[[noreturn]] void ReadFailed(TextFile& file) {
  RunError(file.Error(), Text(file.Path()));
}

// One line in chunks of at most 255 characters, a new chunk before each ESC.
// The line ends before a CR or at the end of the file (its end or a 1Ah
// mark); a CR or LF it starts with is the previous line's end and is skipped.
// Read a buffer at a time, the same steps for every character.
void ShowLine(TextFile& file) {
  constexpr char kEndMark = 0x1A;
  Text chunk;
  bool first = true;
  for (bool done = false; !done;) {
    const std::string_view bytes = file.Buffered();
    if (bytes.empty()) break;  // the end, or a failed read (below)
    size_t taken = 0;
    while (taken < bytes.size()) {
      const char c = bytes[taken];
      if (c == kEndMark || (c == '\r' && !first)) {
        done = true;
        break;
      }
      first = false;
      ++taken;
      if (c == '\r' || c == '\n') continue;
      if (c == kEsc && !chunk.Empty()) {
        DoorWrite(chunk);
        chunk.Clear();
      }
      chunk += c;
      if (chunk.Length() == Text::kMax) {
        DoorWrite(chunk);
        chunk.Clear();
      }
    }
    file.Skip(taken);
  }
  if (file.Error() != kDosOk) ReadFailed(file);
  if (!chunk.Empty()) DoorWrite(chunk);
}

Text ChosenForDisplay(const Text& name, bool ascii_fallback) {
  Text chosen = name;
  if (EndsInAll(name)) {
    const Text conference_name = ConferenceFileName(name);
    if (AnyVariantExists(conference_name)) chosen = conference_name;
  }
  return WithVariant(chosen, ascii_fallback);
}

bool ShowChosen(const Text& chosen, const std::function<bool()>& stop) {
  DoorSession& session = Session();
  TextFile file;
  const bool opened = file.OpenRead(chosen) == kDosOk;
  if (opened) {
    while (KeepShowing(file)) {
      ShowLine(file);
      if (!file.Eof()) DoorWriteLn(Text());
      if (session.StopDisplay) {
        session.StopDisplay = false;
        break;
      }
      if (stop && stop()) break;
    }
    // A first read that failed looks like an empty file; it is no such thing.
    if (file.Error() != kDosOk) ReadFailed(file);
    file.Close();
  }
  // A non-stop answer at the page prompt lasts for one file only.
  if (!session.PagePause) session.LineCount = 1;
  session.PagePause = true;
  return opened;
}

}  // namespace

bool DisplayFile(const Text& name) {
  return DisplayFileUntil(name, {});
}

bool DisplayFileUntil(const Text& name, const std::function<bool()>& stop) {
  return ShowChosen(ChosenForDisplay(name, false), stop);
}

bool DisplayFileAnyVariant(const Text& name, const std::function<bool()>& stop) {
  return ShowChosen(ChosenForDisplay(name, true), stop);
}

bool DisplayFileRaw(const Text& name) {
  Text chosen = name;
  if (EndsInAll(name) && !AnyVariantExists(name)) chosen = ConferenceFileName(name);
  chosen = WithVariant(chosen);

  DoorSession& session = Session();
  TextFile file;
  const bool opened = file.OpenRead(chosen) == kDosOk;
  if (opened) {
    Text line;
    while (KeepShowing(file)) {
      if (!file.ReadLine(&line)) break;
      DoorWriteLnRaw(line);
      if (session.StopDisplay) {
        session.StopDisplay = false;
        break;
      }
    }
    if (file.Error() != kDosOk) ReadFailed(file);
    file.Close();
  }
  session.PagePause = true;
  return opened;
}

}  // namespace orv
