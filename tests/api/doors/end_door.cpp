// A door for the tests of the session's end under Door::Run. It leaves
// traces in its directory: DTOR.TXT from a destructor on the session's stack,
// a line in ONEND.TXT each time its OnEnd handler runs, and RESULT.TXT with
// the end Run saw. ORV_TEST_END picks what the session does:
//   wait       says "READY", then waits at a line input for the test to end it
//   throw      throws std::runtime_error
//   runerror   a run-time error (file not found)
//   catch      catches the end at the input, asks for input again, returns 7
//   onend-wait the OnEnd handler itself waits for a key (a second end inside it)
//   return     returns 5
//   calls      the output, file and key calls one after the other (see the
//              test that types its keys), then returns 0
// ORV_TEST_NOLOG set: the door turns the session's log off.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "orvane/door.h"
#include "orvane/platform/dos/process.h"

namespace {

void Append(const char* file, const std::string& line) {
  std::ofstream(file, std::ios::app) << line << "\n";
}

struct Trace {
  ~Trace() { Append("DTOR.TXT", "destructor ran"); }
};

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("ORV_TEST_END");
  const std::string mode = env ? env : "wait";
  orv::Door door(argc, argv);
  if (std::getenv("ORV_TEST_NOLOG") != nullptr) door.LogSession(false);
  door.OnEnd([&] {
    Append("ONEND.TXT", "onend");
    door.Print("Saving.\r\n");
    if (mode == "onend-wait") door.GetKey();
  });
  const int code = door.Run([&]() -> int {
    Trace trace;
    door.Print("READY\r\n");
    if (mode == "throw") throw std::runtime_error("the dragon ate the save file");
    if (mode == "runerror") orv::RunError(2, "NOSUCH.DAT");
    if (mode == "return") return 5;
    if (mode == "calls") {
      door.Print("ended:{}\r\n", door.Ended().has_value());
      door.PrintText("@CLS@\x01");
      door.PrintTextLn("!");
      door.PrintRaw("@X0E\x1b[0m");
      door.PrintRawLn("raw");
      door.PrintLn("@X0E{}@X07", "@X0C");
      door.PrintLn();
      // A format made at run time that does not fit its argument.
      door.PrintLn(fmt::runtime("{:d} minutes"), "ten");
      door.Print("none:{}\r\n", door.ShowFile("NOSUCH"));
      door.Print("file:{}\r\n", door.ShowFile("HELLO"));
      door.Log("door line\x1b");
      door.Print("key:{}\r\n", door.KeyReady().has_value());
      door.Print("KEYS\r\n");
      door.Print("answer:{}\r\n", door.GetAnswer("YN"));
      door.PressAnyKey();
      door.Print("minutes:{}\r\n", door.MinutesLeft());
      return 0;
    }
    if (mode == "menus") {
      const auto shown = [](std::optional<size_t> i) { return i ? static_cast<int>(*i) : -1; };
      door.Print("MENU\r\n");
      door.Print("chosen:{}\r\n", shown(door.LightbarMenu({{"Play", 'p'}, {"Quit", 'q'}})));
      door.Print("line:{}\r\n", door.EditLine("Ada", 10).value_or("none"));
      door.Print("popup:{}\r\n", shown(door.PopupMenu({{"One"}, {"Two"}}, {.title = "Pick"})));
      return 0;
    }
    if (mode == "catch") {
      // Input after the end: nothing while the end unwinds, the end again
      // after it (AFTER.TXT says which).
      struct AsksWhileUnwinding {
        orv::Door& door;
        ~AsksWhileUnwinding() { Append("AFTER.TXT", "unwinding: [" + door.InputLine(5) + "]"); }
      };
      try {
        AsksWhileUnwinding asks{door};
        door.InputLine(20);
      } catch (const orv::SessionEnded&) {
        try {
          door.GetKey();
          Append("AFTER.TXT", "no end");
        } catch (const orv::SessionEnded& again) {
          Append("AFTER.TXT", "again: " + again.text);
        }
        return 7;
      }
    }
    door.InputLine(20);
    return 0;
  });
  const auto end = door.Ended();
  Append("RESULT.TXT", end ? std::string(orv::EndReasonName(end->reason)) + " " +
                                 std::to_string(end->exit_code) + " " + end->text
                           : "returned " + std::to_string(code));
  return code;
}
