// A pseudo terminal as the door's local console, so a test can press the
// key the listing's last prompt waits for.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace orv::test {

class PtyConsole {
 public:
  PtyConsole();
  ~PtyConsole();
  PtyConsole(const PtyConsole&) = delete;
  PtyConsole& operator=(const PtyConsole&) = delete;

  bool Ok() const { return master_ >= 0 && slave_ >= 0; }
  // For ORVANE_CONSOLE.
  const std::string& Path() const { return path_; }
  // Drains what the door draws; once the door has drawn and then gone quiet
  // (it waits for a key), types `keys` once.
  void Start(const std::string& keys);
  void Stop();

 private:
  void Pump(std::string keys);

  int master_ = -1;
  int slave_ = -1;  // held open so the master never reads as hung up
  std::string path_;
  std::thread pump_;
  std::atomic<bool> stop_{false};
};

}  // namespace orv::test
