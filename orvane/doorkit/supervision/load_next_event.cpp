/*
 * Picks the events file line whose time comes up next and loads it into the session's NextEvent.
 * The file is read twice: the first pass only finds the number of the nearest line, the second
 * reads up to that number and turns the line's keywords into flags and an argument. With no file
 * or no suitable line, NextEvent keeps what it held. Open and read errors go to RunError.
 */
#include <cstdint>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/clock_texts.h"
#include "orvane/doorkit/supervision/events.h"
#include "orvane/doorkit/supervision/events_file.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/strings.h"
#include "orvane/util/time_text.h"

namespace orv {
namespace {

constexpr int32_t kNoDistance = 2147483647;
constexpr uint8_t kCallerAbsent = 0x10;
constexpr uint8_t kCallerPresent = 0x20;

enum class ModeChange { kKeep, kAbsentOnly, kPresent, kAbsent };

struct Keyword {
  const char* word;
  ModeChange mode;
  uint8_t bits;
  bool takes_argument;
};

constexpr Keyword kKeywords[] = {
    {"RESET", ModeChange::kAbsentOnly, 0x01, false}, {"OFFHOOK", ModeChange::kKeep, 0x80, false},
    {"LOGOFF", ModeChange::kPresent, 0x09, false},   {"ONHOOK", ModeChange::kKeep, 0x40, false},
    {"RUNDOOR", ModeChange::kPresent, 0x03, true},   {"RUN", ModeChange::kAbsent, 0x07, true},
    {"TYPE", ModeChange::kPresent, 0x06, true},      {"CDPLAY", ModeChange::kKeep, 0x04, true},
    {"CDSTOP", ModeChange::kKeep, 0x05, false},      {"BEEP", ModeChange::kKeep, 0x08, true},
};

// Absent and present exclude each other, so setting one clears the other: mode 0x10 with kPresent
// becomes 0x20. kAbsentOnly drops whatever mode earlier words had set.
uint8_t ChangeMode(uint8_t mode, ModeChange change) {
  switch (change) {
    case ModeChange::kAbsentOnly:
      return kCallerAbsent;
    case ModeChange::kPresent:
      return static_cast<uint8_t>((mode | kCallerPresent) & ~kCallerAbsent);
    case ModeChange::kAbsent:
      return static_cast<uint8_t>((mode | kCallerAbsent) & ~kCallerPresent);
    case ModeChange::kKeep:
      break;
  }
  return mode;
}

bool IsComment(const Text& line) {
  return line[0] == ';';
}

// Reads the next line; a read error stops the program like any tested read.
bool NextLine(TextFile& file, Text* line) {
  if (file.ReadLine(line)) return true;
  if (file.Error() != kDosOk) RunError(file.Error(), Text(file.Path()));
  return false;
}

// First pass: the line number of the nearest event ahead, 0 when none.
int ChooseLine(TextFile& file) {
  const ClockTime clock = ClockNow();
  const Text now = TimeText(clock);
  const Text minute = ShortTimeText(clock);
  const Text last = Session().LastEvent.time;
  int32_t best = kNoDistance;
  int chosen = 0;
  Text line;
  // Skipped lines still count towards the number, since the second pass counts every line it
  // reads.
  for (int number = 1; NextLine(file, &line); ++number) {
    if (IsComment(line)) continue;
    const Text time = NthWord(line, 1);
    // A time no clock shows is never due, so it never becomes the next event.
    if (!IsEventTime(time)) continue;
    // Measured to the end of the event's minute: at 10:00:30, an event at 10:05 is 329 seconds
    // away.
    const int32_t distance = SecondsBetween(now, time + ":59");
    // With <=, the later of two lines with the same time wins. The event last run and one due in
    // the current minute are passed over.
    if (distance <= best && !(time == last) && !(time == minute)) {
      best = distance;
      chosen = number;
    }
  }
  return chosen;
}

void ApplyLine(const Text& line) {
  EventRecord& next = Session().NextEvent;
  const Text time = NthWord(line, 1).Sub(0, 5);
  uint8_t mode = 0;
  for (int n = 2; n <= Text::kMax; ++n) {
    const Text word = UpperCase(NthWord(line, n));
    if (word.Empty()) break;
    next.SetTime(time);
    for (const Keyword& k : kKeywords) {
      if (!(word == k.word)) continue;
      // The mode carries over from word to word, while the flags are built anew at each keyword,
      // so the last one decides the action bits. LOGOFF alone gives 0x20 | 0x09 = 0x29.
      mode = ChangeMode(mode, k.mode);
      next.flags = static_cast<uint8_t>(mode | k.bits);
      if (k.takes_argument) next.SetArgument(NthWord(line, 3));
      break;
    }
  }
}

}  // namespace

void LoadNextEvent() {
  const Text name = EventsFileName();
  if (!FileExists(name)) return;

  TextFile file;
  int err = file.OpenRead(name);
  if (err != kDosOk) RunError(err, name);
  const int chosen = ChooseLine(file);
  if (chosen == 0) {
    file.Close();
    return;
  }

  err = file.OpenRead(name);
  if (err != kDosOk) RunError(err, name);
  Text line;
  for (int number = 1; number <= chosen; ++number) {
    if (!NextLine(file, &line)) break;  // the file shrank meanwhile
    if (number == chosen) ApplyLine(line);
  }
  file.Close();
}

}  // namespace orv
