// Turns the bytes a sysop's terminal sends into the keys a PC keyboard gives:
// an ordinary key as its character, an extended key as 0 and then its BIOS
// scan code. Pure: no terminal, no clock; the caller tells it when the short
// wait after a lone ESC (or an unfinished sequence) is over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// PC BIOS scan codes of the extended keys the decoder produces.
namespace scan {
constexpr uint8_t kF1 = 59;       // F1..F10 = 59..68
constexpr uint8_t kShiftF1 = 84;  // 84..93
constexpr uint8_t kCtrlF1 = 94;   // 94..103
constexpr uint8_t kAltF1 = 104;   // 104..113
constexpr uint8_t kF11 = 133, kF12 = 134;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kAlt1 = 120;  // Alt-1..Alt-9 = 120..128, Alt-0 = 129
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kCtrlAt = 3;  // Ctrl-@ gives character 0 with this code
}  // namespace scan

// The PC scan code of Alt with `c` (a letter of either case, a digit, '-' or
// '='), 0 when that Alt key has none.
uint8_t AltScanCode(char c);

class KeyDecoder {
 public:
  // Terminals that send their F11..F20 for Shift-F1..F10 (the Linux console,
  // rxvt): there ESC [23~ and ESC [24~ are Shift-F1 and Shift-F2.
  explicit KeyDecoder(bool f11_is_shift_f1 = false) : f11_is_shift_f1_(f11_is_shift_f1) {}

  // Decodes terminal bytes; finished keys are appended to `pc_keys`.
  void Feed(std::string_view bytes, std::string* pc_keys);
  void Feed(uint8_t byte, std::string* pc_keys);
  // True while bytes are held that may still start a longer sequence.
  bool Pending() const { return state_ != State::kGround; }
  // The wait is over: a lone ESC is the ESC key, a lone 8-bit byte is a meta
  // key, an unfinished sequence is dropped.
  void Flush(std::string* pc_keys);
  void Reset();

 private:
  enum class State { kGround, kEsc, kEscEsc, kCsi, kCsiBracket, kSs3, kUtf8 };

  void Ground(uint8_t b, std::string* out);
  void AfterEsc(uint8_t b, std::string* out);
  void InCsi(uint8_t b, std::string* out);
  void InSs3(uint8_t b, std::string* out);
  void InUtf8(uint8_t b, std::string* out);
  void StartSequence(State s, bool alt);
  void FinishCsi(uint8_t final_byte, std::string* out);
  void Meta(uint8_t b, std::string* out);

  bool f11_is_shift_f1_;
  State state_ = State::kGround;
  bool alt_ = false;  // an extra ESC came before the sequence
  std::string params_;
  bool overflow_ = false;
  uint32_t utf8_code_ = 0;
  int utf8_left_ = 0;
  int utf8_seen_ = 0;
  uint8_t utf8_lead_ = 0;
};

}  // namespace orv
