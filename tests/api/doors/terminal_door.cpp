// A door for the end-to-end tests of the waits and the terminal probe. At its
// start it asks the caller's terminal and writes what it learnt ("SIZE ..."),
// says "READY", sleeps ORV_TEST_SLEEP seconds (an hour when unset), says
// "AWAKE" and writes "KEY:..." for each key that waited meanwhile. RESULT.TXT
// holds the end Run saw.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "orvane/door.h"

int main(int argc, char** argv) {
  const char* sleep_env = std::getenv("ORV_TEST_SLEEP");
  const int seconds = sleep_env ? std::atoi(sleep_env) : 3600;
  orv::Door door(argc, argv);
  const int code = door.Run([&] {
    const orv::TerminalProbe probe = door.ProbeTerminal();
    const orv::Caller me = door.Caller();
    door.Print("SIZE {}x{} {} {} VIEW {}x{}\r\n", me.screen_columns, me.screen_rows,
               probe.cterm ? "cterm" : "other", probe.version, door.CallerView().Columns(),
               door.CallerView().Rows());
    door.Print("READY\r\n");
    door.Sleep(std::chrono::seconds(seconds));
    door.Print("AWAKE\r\n");
    while (const auto key = door.KeyReady()) {
      door.Print("KEY:{}\r\n", key->IsChar() ? std::string(1, key->ch) : orv::KeyName(key->code));
    }
  });
  const auto end = door.Ended();
  std::ofstream("RESULT.TXT") << (end ? std::string(orv::EndReasonName(end->reason)) + " " +
                                            std::to_string(end->exit_code) + " " + end->text
                                      : "returned " + std::to_string(code))
                              << "\n";
  return code;
}
