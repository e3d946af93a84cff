// One serial line behind a port: a descriptor (a tty, a socket, or the
// process's standard streams) with the carrier, ring and modem lines the
// drivers ask about. Input is gathered without waiting; output is queued and
// written in blocks. Safe to use from the door and a receiver thread at once.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/line_codec.h"
#include "platform/line_setting.h"

namespace orv {

class Line {
 public:
  // Bytes queued before the door waits for them to be written.
  static constexpr size_t kOutputBlock = 4096;
  // Decoded input held; what comes past it is dropped, as an overrun would.
  static constexpr size_t kInputLimit = 16384;
  // A peer that takes nothing for this long is taken as gone.
  static constexpr int kStallLimitMs = 30000;

  // Opens what the setting names; nullptr with the reason when it cannot.
  static std::unique_ptr<Line> Open(const LineSetting& setting, std::string* why);
  // Over one descriptor for both directions; `owns` closes it at the end.
  static std::unique_ptr<Line> FromFd(int fd, bool telnet, bool utf8, bool owns);

  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // Takes what the descriptor holds now; never waits. End of file or a read
  // error is a lost carrier.
  void Pump();
  // Waits until input may be there or `timeout_ms` passed (real time).
  void WaitReadable(int timeout_ms);
  size_t InputCount();
  // The next input byte, -1 when none; Peek leaves it queued.
  int PeekByte();
  int ReadByte();

  // Queues one byte for the caller (encoded as the options say); written when
  // the block is full or on Flush. A lost line drops it.
  void Send(uint8_t byte);
  void Flush();
  bool OutputPending();
  // Real milliseconds the oldest queued byte has waited.
  int64_t OutputAgeMs();

  bool Carrier();
  bool Ring();
  bool Cts();
  // Lowering DTR on a socket or stream ends the connection, as a modem
  // hanging up would; on a tty it is the modem line.
  void SetDtr(bool raise);
  void SetRts(bool raise);
  // Rate, parity, data and stop bits; only a tty has them.
  void SetParams(int rate, int data_bits, char parity, int stop_bits);
  // The descriptor to wait on for input, -1 once the line is lost.
  int PollFd() const;
  bool IsTty() const { return is_tty_; }

 private:
  Line(int in_fd, int out_fd, bool owns, bool telnet, bool utf8);
  void PrepareTty();
  void FlushLocked();
  void LoseLocked();
  bool ModemBits(int* bits);

  int in_fd_;
  int out_fd_;
  bool owns_;
  bool telnet_;
  bool utf8_;
  bool in_socket_ = false;
  bool out_socket_ = false;
  bool is_tty_ = false;
  bool modem_lines_ = false;  // the device answers for DTR, CD, RI, CTS
  bool saved_termios_valid_ = false;
  termios saved_termios_{};

  std::mutex mu_;
  std::atomic<bool> lost_{false};
  std::string in_;
  size_t in_pos_ = 0;
  std::string out_;
  int64_t out_since_ms_ = 0;
  TelnetDecoder telnet_in_;
  Utf8Decoder utf8_in_;
};

}  // namespace orv
