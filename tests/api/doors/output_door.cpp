// A door for the tests of the door API's output, run on a line by the test.
// ORV_TEST_OUTPUT picks what it writes:
//   flush  "Computing..." and Flush, then computes (no kit call) until GO.TXT
//          appears in its directory, then "done"
//   clear  text, Clear, "A": the cursor homed on the caller's terminal
//   order  cursor codes in one Print and a drawing in UTF-8 source text
//   lines  PrintLn and Print with arguments of every kind, for the fixtures
//   fields fields of every plain kind with and without options, texts fmt
//          measures by code point, lines wider than the screen, a window
//          over them; then the door's model of the caller's screen into
//          MODEL.DMP, for the fixtures
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "orvane/door.h"

using namespace orv::literals;

namespace {

// Lines of colours, caller texts that look like codes or hold controls,
// numbers with format options, long texts and codes that act, each written again
// after the kinds before it, so every form follows every other.
void PrintLines(orv::Door& door) {
  const std::string names[] = {
      "Ada Byron", "@X1F@CLS@Hacker",  "Bell\x07Ringer\x1b[31m", std::string(300, 'n'),
      "",          "Caf\x82 \x01owner"};
  for (int i = 0; i < 6; ++i) {
    const std::string& name = names[i];
    door.PrintLn("@X0ELine {:>3}: @X0B{}@X07 from {} at {:.1f}%", i, name, "Some: A:B @X",
                 i * 12.5);
    door.PrintLn("@X9Cbright@X8E {:*^9}|{:<4}|{{}}@X1F", i, name.substr(0, 2));
    door.Print("Prompt {}: ", name.substr(0, 5));
    door.PrintLn("tail {}", i);
    door.PrintLn("{}{}", name.substr(0, 3), i);
  }
  door.PrintLn("no arguments at all, a tab\there and a colon:A5@ too");
  door.PrintLn("");
  door.PrintLn();
  door.PrintLn("@X01a@X02b@X03c@X04d@X05e@X06f@X07g@X08h@X09i@X0Aj@X0Bk@X0Cl@X0Dm@X0En {}", 1);
  const std::string long_format = "@X0A" + std::string(90, 'L') + " {} " + std::string(200, 'M');
  door.PrintLn(fmt::runtime(long_format), "mid");
  // A format made at run time, changed in place: the same address, other text.
  std::string changing = "@X0Afirst {} of two";
  for (const char* next : {"@X0Bother {} of two", "@XCFthird{}@X07 of two"}) {
    door.PrintLn(fmt::runtime(changing), 6);
    changing.replace(0, changing.size(), next);
  }
  door.PrintLn(fmt::runtime(changing), 7);
  door.PrintLn("Named @USERNAME@ code {}", 2);
  door.PrintLn("Cursor @GOTOXY:5,20@at {}", 3);
  door.PrintLn("Open \x1b[{}", "1;");
  door.PrintLn("after the open {} @X0Cred", 4);
  door.PrintLn("@x1fsmall @XzZodd {}", 5);
  door.PrintLn("Door \x82 text {}", "\x82");
}

// Each row's characters, then its attributes in hex, the cursor and the pen.
void DumpModel(const orv::CallerScreen& m) {
  std::string dump;
  for (int r = 1; r <= m.Rows(); ++r) dump += m.RowText(r) + "\n";
  char hex[4];
  for (int r = 1; r <= m.Rows(); ++r) {
    for (int c = 1; c <= m.Columns(); ++c) {
      std::snprintf(hex, sizeof hex, "%02X", m.Cell(c, r).attr);
      dump += hex;
    }
    dump += "\n";
  }
  dump += "cursor " + std::to_string(m.CursorColumn()) + "," + std::to_string(m.CursorRow()) +
          (m.WrapPending() ? " wrap" : "") + " attr " + std::to_string(m.Attribute()) + "\n";
  if (FILE* f = std::fopen("MODEL.DMP", "wb")) {
    std::fwrite(dump.data(), 1, dump.size(), f);
    std::fclose(f);
  }
}

void PrintFields(orv::Door& door) {
  const std::string texts[] = {"plain",
                               "Caf\x82",
                               "\xc3\xa9t\xc3\xa9 \xe2\x94\x80",
                               "@X4F@CLS@",
                               "ctl\x01\x1b[2J\x7f",
                               std::string(100, 'w'),
                               "",
                               "\xe4\xb8\xad\xe6\x96\x87"};
  const long long big[] = {LLONG_MIN, -1, 0, LLONG_MAX};
  for (int i = 0; i < 8; ++i) {
    const std::string& t = texts[i];
    const int n = i == 0 ? INT_MIN : (i - 4) * 12345678;
    door.PrintLn("@X0E{} @X0B{:<8}|{:>8}|{:^9}|{:*>7}@X07 {}", n, t, t, t, t, i);
    door.PrintLn("@X1A{:>6} {:<6}|{:^7}|{:06}|{:+}|{:x}|{:>3}@X8F{}", n, n, n, n, n, n, i * 1000,
                 t.substr(0, 4));
    door.Print("@X0C{} {} {} {} ", static_cast<unsigned>(i) * 600000000u, big[i % 4],
               static_cast<size_t>(i) << 40, static_cast<short>(-i));
    door.PrintLn("{} {} {} {} {:>4}|{:<5}|{}", t.c_str(), std::string_view(t).substr(0, 3), 'c',
                 i % 2 == 0, 'q', true, i * 0.25);
    door.PrintLn("{1}-{0}-{1}", i, t.substr(0, 2));
    door.PrintLn("{:{}}| {:.{}}", i, 5, "precise", i);
    door.PrintLn("@X0F{}@X0A{:>70}@X0C{}", t, t, i);
  }
  // A line that ends at the last column, one that runs past it without a
  // line end, and a Print after it.
  door.PrintLn("@X0B{}{}", std::string(78, 'e'), "ab");
  door.Print("@X0D{:>85}", "past the edge");
  door.Print("@X0E then {}", "more");
  door.PrintLn();
  {
    orv::Window w = door.OpenWindow({10, 5, 30, 6}, "Over");
    door.Print("inside {}", 1);
  }
  door.PrintLn("@X07after the window {}", 2);
  DumpModel(door.CallerView());
}

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("ORV_TEST_OUTPUT");
  const std::string mode = env ? env : "";
  orv::Door door(argc, argv);
  return door.Run([&] {
    if (mode == "flush") {
      door.Print("Computing...");
      door.Flush();
      // Bounded, so a test that never answers leaves no door behind.
      for (int i = 0; i < 2000 && !std::filesystem::exists("GO.TXT"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      door.PrintLn("done");
    } else if (mode == "clear") {
      door.Print("somewhere @GOTOXY:30,12@else");
      door.Clear();
      door.Print("A");
      door.PrintLn("@GOTOXY:1,3@END");
    } else if (mode == "order") {
      door.Print("@CLS@@GOTOXY:10,5@Name:@GOTOXY:10,6@Age:");
      door.Print("@GOTOXY:10,8@┌─┐ é"_cp437);
      door.PrintLn("@GOTOXY:1,9@END");
    } else if (mode == "lines") {
      PrintLines(door);
    } else if (mode == "fields") {
      PrintFields(door);
    }
  });
}
