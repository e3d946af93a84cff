// The kit, texts and files the benchmarks feed the door and its stages, one
// definition for every program that times the same thing.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "lastcall/caller_records.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/text.h"

namespace orv::bench {

// The kit as the output stages see it in a session: 25 rows with the status
// display on, the door's window below it, an ANSI caller, a fresh emulator.
inline void StartOutputKit() {
  ResetKit();
  Kit().Kit = std::make_unique<KitRecord>();
  Kit().Kit->Session = std::make_unique<DoorSession>();
  Session().ScreenRows = 25;
  Drop().SetPageLength(24);
  Drop().SetStatusDisplayOn(true);
  Drop().SetGraphicsMode("ANS");
  Drop().SetUserName("Ada Lovelace");
  Screen().SetMode(25);
  Screen().Window(1, 3, 80, 25);
  ResetAnsiState();
}

// What a display file gives the emulator: a colour sequence every ten
// characters, lines ended by CR LF, the screen scrolling.
inline std::string AnsiDisplayText() {
  static const char* const kColours[] = {"\x1b[1;33m", "\x1b[0;36m", "\x1b[1;37;44m",
                                         "\x1b[0;32m", "\x1b[1;31m", "\x1b[0m"};
  const std::string words = "The quick brown fox jumps over the lazy dog, 1234567890! ";
  std::string out;
  int colour = 0;
  for (int line = 0; line < 400; ++line) {
    for (int column = 0; column < 70; column += 10) {
      out += kColours[colour++ % 6];
      for (int i = 0; i < 10; ++i)
        out += words[static_cast<size_t>(line + column + i) % words.size()];
    }
    out += "\r\n";
  }
  return out;
}

// A board text: a colour code every ten characters, now and then a name;
// six variants of 250 characters.
inline std::vector<Text> CodeLines() {
  static const char* const kColours[] = {"@X0F", "@X1E", "@X07", "@X4C", "@x0a", "@X70"};
  std::vector<Text> lines;
  for (int variant = 0; variant < 6; ++variant) {
    std::string line;
    for (int i = 0; line.size() < 240; ++i) {
      line += kColours[(variant + i) % 6];
      line += i % 7 == 3 ? "@USERNAME@" : "Last call ";
    }
    lines.emplace_back(line.substr(0, 250));
  }
  return lines;
}

// Writes a call log of `records` calls at `path`, in large blocks: callers
// of four nodes from `location`, one in sixteen unlisted, as a real log has.
inline void WriteCallLog(const std::string& path, int records, const char* location) {
  constexpr int kBlock = 4096;
  std::string block;
  for (int i = 0; i < kBlock; ++i) {
    LastCallerRecord r;
    r.SetNode(static_cast<uint8_t>(1 + i % 4));
    r.SetUserName(Text("Caller ") + std::to_string(i).c_str());
    r.SetLocation(location);
    r.SetLoginTime("10:00:00");
    r.SetLogoutTime("10:30");
    r.SetBaudText("28800");
    r.SetOnlineSeconds(1800);
    r.SetUnlisted(i % 16 == 15);
    block.append(reinterpret_cast<const char*>(r.Data()), LastCallerRecord::kSize);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int done = 0; done < records; done += kBlock) {
    const int n = records - done < kBlock ? records - done : kBlock;
    out.write(block.data(), static_cast<std::streamsize>(n) * LastCallerRecord::kSize);
  }
}

}  // namespace orv::bench
