// A door for the tests of the session's end under Door::Run. It leaves
// traces in its directory: DTOR.TXT from a destructor on the session's stack,
// a line in ONEND.TXT each time its OnEnd handler runs, and RESULT.TXT with
// the end Run saw. ORV_TEST_END picks what the session does:
//   wait       says "READY", then waits at a line input for the test to end it
//   throw      throws std::runtime_error
//   runerror   a run-time error (file not found)
//   catch      catches the end at the input, asks for input again, returns 7
//   onend-wait the OnEnd handler itself waits for a key (a second end inside it)
//   onend-catch the same, the handler catching (...) whatever its key wait throws
//   onend-throw the OnEnd handler throws with control characters in its text
//   throw-controls throws with control characters in its text
//   return     returns 5
//   compute    computes (no kit call, COMPUTING written) until the file GO
//              appears; a guard on the stack restores the colour as it
//              leaves; then returns 0
//   compute-quiet the same without the guard
//   catch-loop catches (...) around its line input, for ever
//   nested     runs an inner Run that prints, then waits at a line input
//   flood      prints 200000 lines and returns 0; after Run, asks for a key
//   oom        asks for more memory than there is
//   oom-exhaust allocates small blocks until the heap is out (its address
//              space limited to what it uses plus 64 MB)
//   calls      the output, file and key calls one after the other (see the
//              test that types its keys), then returns 0
//   idle       sets an idle limit of 2 minutes and waits at a line input
//   facts      writes what it can ask of the session (directory, its own
//              arguments, board, caller) and returns 0
// ORV_TEST_NOLOG set: the door turns the session's log off.
#include <sys/resource.h>
#include <unistd.h>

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

// A guard a door keeps on its stack: the colour put back on the way out.
struct ColourGuard {
  orv::Door& door;
  ~ColourGuard() {
    door.Print("@X07");
    Append("GUARD.TXT", "restored");
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("ORV_TEST_END");
  const std::string mode = env ? env : "wait";
  orv::Door door(
      argc, argv,
      orv::DoorInfo{"end_door", "  ORV_TEST_END  what the session does (wait, throw, calls...)\n"});
  if (std::getenv("ORV_TEST_NOLOG") != nullptr) door.LogSession(false);
  door.OnEnd([&] {
    Append("ONEND.TXT", "onend");
    door.Print("Saving.\r\n");
    if (mode == "onend-wait") door.GetKey();
    if (mode == "onend-catch") {
      try {
        door.GetKey();
      } catch (...) {
        Append("ONEND.TXT", "caught");
      }
    }
    if (mode == "onend-throw") throw std::runtime_error("save failed\x1b[2J\x07here");
  });
  const int code = door.Run([&]() -> int {
    Trace trace;
    door.Print("READY\r\n");
    if (mode == "throw") throw std::runtime_error("the dragon ate the save file");
    if (mode == "throw-controls") throw std::runtime_error("the dragon\x1b[2J\r\nate it");
    if (mode == "compute" || mode == "compute-quiet") {
      (void)door.KeyReady();  // READY goes out before the door computes
      if (mode == "compute") {
        ColourGuard guard{door};
        Append("COMPUTING", "");
        while (access("GO", F_OK) != 0) usleep(2000);
      } else {
        Append("COMPUTING", "");
        while (access("GO", F_OK) != 0) usleep(2000);
      }
      return 0;
    }
    if (mode == "catch-loop") {
      for (;;) {
        try {
          door.InputLine(20);
        } catch (...) {
          Append("LOOP.TXT", "caught");
        }
      }
    }
    if (mode == "nested") {
      door.Run([&] { door.Print("inner\r\n"); });
      door.InputLine(20);
      return 0;
    }
    if (mode == "flood") {
      for (int i = 0; i < 200000; ++i) door.Print("line {} of the flood\r\n", i);
      return 0;
    }
    if (mode == "oom") {
      static volatile size_t huge = size_t{1} << 62;
      char* p = new char[huge];
      p[0] = 1;
      Append("OOM.TXT", "allocated");
      delete[] p;
      return 0;
    }
    if (mode == "oom-exhaust") {
      long pages = 0;
      if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
      }
      const rlim_t most = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64u << 20);
      const rlimit limit{most, most};
      setrlimit(RLIMIT_AS, &limit);
      for (;;) {
        auto* block = new std::string(4000, 'x');
        (void)block;  // kept on purpose: the heap runs out
      }
    }
    if (mode == "runerror") orv::RunError(2, "NOSUCH.DAT");
    if (mode == "return") return 5;
    if (mode == "idle") {
      door.SetIdleLimit(2);
      door.Print("Name: ");
      door.InputLine(20);
      return 0;
    }
    if (mode == "facts") {
      std::string words;
      for (const std::string& word : door.Arguments()) words += "[" + word + "]";
      const orv::Caller c = door.Caller();
      const orv::BoardInfo b = door.Board();
      door.PrintText("dir:" + door.Directory() + " args:" + words + " board:" + b.name + "/" +
                     b.sysop + " phone:" + c.phone + " calls:" + std::to_string(c.calls) +
                     " screen:" + std::to_string(c.screen_columns) + "x" +
                     std::to_string(c.screen_rows));
      door.PrintLn();
      door.Print("@BOARDNAME@|@SYSOP@|@PHONE@|@CALLS@\r\n");
      return 0;
    }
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
  if (mode == "flood") {
    // After Run returned from the end an input has nothing to wait on.
    const orv::Key key = door.GetKey();
    Append("AFTER.TXT", "after run: " + std::string(door.KeyReady() ? "key" : "none"));
    (void)key;
  }
  const auto end = door.Ended();
  Append("RESULT.TXT", end ? std::string(orv::EndReasonName(end->reason)) + " " +
                                 std::to_string(end->exit_code) + " " + end->text
                           : "returned " + std::to_string(code));
  return code;
}
