// DoorSession and EventRecord: the kit's state of the running door.
#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

// A timed event: HH:MM, type and mode bits, argument.
struct EventRecord {
  Text time;      // at most 5 characters
  uint8_t flags = 0;
  Text argument;  // at most 30 characters

  void SetTime(const Text& t) { time = t.Sub(0, 5); }
  void SetArgument(const Text& t) { argument = t.Sub(0, 30); }
};

struct DoorSession {
  uint8_t NodeNumber = 0;
  int32_t DoorValueA = 0;
  int32_t DoorValueB = 0;
  bool PagePause = false;
  uint8_t LineCount = 0;
  bool SessionLogged = false;
  uint8_t ScreenRows = 0;
  bool TimeWarned = false;
  int32_t SecondsAllowed = 0;
  EventRecord NextEvent;
  EventRecord LastEvent;
  uint8_t StatusLineMode = 0;
  uint8_t LastKeySource = 0;  // 1 local keyboard, 2 caller
  int16_t LastMinute = 0;
  Text PromptText;
  bool ForcedLogoff = false;
  bool StopDisplay = false;
  bool NoHangup = false;
  bool CarrierWatch = false;
  bool TimeLimitOn = false;
  Text LastLocalKey;  // HH:MM:SS
  bool ScreenBlanked = false;
  bool FileDisplayOff = false;
  uint8_t StatusPageCycle = 0;
  int16_t IdleMinutes = 5;   // the key waits end the call after this long without a key
  bool IdleWarning = false;  // a minute before, the caller is told (the door API's doors)
};

}  // namespace orv
