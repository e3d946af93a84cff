// A door for the tests of the door API's output, run on a line by the test.
// ORV_TEST_OUTPUT picks what it writes:
//   flush  "Computing..." and Flush, then computes (no kit call) until GO.TXT
//          appears in its directory, then "done"
//   clear  text, Clear, "A": the cursor homed on the caller's terminal
//   order  cursor codes in one Print and a drawing in UTF-8 source text
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "orvane/door.h"

using namespace orv::literals;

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
    }
  });
}
