// A door for the tests of the door API's output, run on a line by the test.
// ORV_TEST_OUTPUT picks what it writes:
//   flush  "Computing..." and Flush, then computes (no kit call) until GO.TXT
//          appears in its directory, then "done"
//   clear  text, Clear, "A": the cursor homed on the caller's terminal
//   order  cursor codes in one Print and a drawing in UTF-8 source text
//   lines  PrintLn and Print with arguments of every kind, for the fixtures
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "orvane/door.h"

using namespace orv::literals;

namespace {

// Lines of colours, caller texts that look like codes or hold controls,
// numbers with specs, long texts and codes that act, each written again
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
    }
  });
}
