#include "orvane/doorkit/comm/uart_driver.h"

#include <algorithm>

#include "orvane/platform/line/output_wait.h"
#include "orvane/platform/pc/pc_hardware_internal.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/clock.h"

namespace orv {

UartReceiveRing ReceiveRing;
std::atomic<bool> TransmitPaused{false};
bool CtsHandshake = true;

namespace {

constexpr uint16_t kThr = 0, kIer = 1, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6;
constexpr uint16_t kPicCommand = 0x20, kPicMask = 0x21;
constexpr uint8_t kXon = 17, kXoff = 19;
constexpr uint8_t kDlab = 0x80, kOut2 = 0x08;
constexpr uint8_t kCts = 0x10, kRing = 0x40, kCarrierDetect = 0x80, kThrEmpty = 0x20;
constexpr int kCarrierReads = 1000;
// A CTS line that never lets a character through must not hold the door: the
// character is dropped, and while the line stays blocked the next ones do not
// wait again.
constexpr int64_t kStatusWaitMs = 3000;
// A full transmit register waits as long as the line does: the line itself
// gives a peer that takes nothing up.
constexpr int64_t kAsLongAsTheLine = -1;

UartDriverState g_state;
// The open port's register block, found once by UartOpen (null for none);
// the UART in it is null while every access must go the slow way.
const std::atomic<Uart8250*>* g_block = nullptr;
bool g_cts_gave_up = false;
bool g_thr_gave_up = false;
int64_t g_xoff_held_ms = 0;

// Milliseconds of the kit's clock, for holds that follow a sped-up clock.
int64_t ClockMs() {
  const ClockTime t = ClockNow();
  return (MinuteStamp(t) * 60 + t.second) * 1000 + t.millisecond;
}

uint16_t Reg(uint16_t offset) {
  return static_cast<uint16_t>(g_state.BaseAddress + offset);
}

bool WaitForStatusSlow(uint16_t reg, uint8_t bit, bool* gave_up, int64_t limit_ms);

// The registers of one character's send: the port's UART itself when the
// fast path serves it (the offsets are constants, so each access is the
// register's own code), the bus otherwise.
struct BusAccess {
  uint8_t In(uint16_t offset) const { return PortIn(Reg(offset)); }
  void Out(uint16_t offset, uint8_t v) const { PortOut(Reg(offset), v); }
};
struct UartAccess {
  Uart8250* uart;
  uint8_t In(uint16_t offset) const {
    uint8_t v;
    return uart->ReadFast(offset, &v) ? v : hardware_detail::PortInSlow(Reg(offset));
  }
  void Out(uint16_t offset, uint8_t v) const {
    if (!uart->WriteFast(offset, v)) hardware_detail::PortOutSlow(Reg(offset), v);
  }
};

// The bit is there at the first look for nearly every character: that look
// is inline, the waiting out of line.
template <class Access>
inline bool WaitForStatus(Access bus, uint16_t offset, uint8_t bit, bool* gave_up,
                          int64_t limit_ms) {
  if (bus.In(offset) & bit) {
    if (*gave_up) *gave_up = false;
    return true;
  }
  return WaitForStatusSlow(Reg(offset), bit, gave_up, limit_ms);
}

// While it waits the kit's supervision goes on (console, hot keys, carrier,
// time); a character the supervision itself sends does not wait, nor one
// sent while an end signal is pending: it is dropped.
bool WaitForStatusSlow(uint16_t reg, uint8_t bit, bool* gave_up, int64_t limit_ms) {
  if (*gave_up || InOutputWaitHook()) return false;
  const int64_t start = MonotonicMs();
  while (limit_ms < 0 || MonotonicMs() - start < limit_ms) {
    if (PendingEndSignal() != 0) return false;
    IoWait();
    if (PortIn(reg) & bit) return true;
    RunOutputWaitHook();
    if (!g_state.Open) return false;  // the supervision hung up
  }
  *gave_up = true;
  return false;
}

// Holds the character while the caller's XOFF lasts, within the per-character
// and the session's bounds; XOFF never holds what the supervision sends.
void WaitOutXoff() {
  if (InOutputWaitHook() || g_xoff_held_ms >= kXoffSessionHoldMs) {
    TransmitPaused = false;
    return;
  }
  const int64_t start = ClockMs();
  const int64_t start_real = MonotonicMs();
  int64_t held = 0;
  while (TransmitPaused && g_state.Open && UartCarrier()) {
    held = std::max<int64_t>(0, ClockMs() - start);
    // Real time bounds it too, should the clock stand still or go back.
    if (held >= kXoffHoldMs || g_xoff_held_ms + held >= kXoffSessionHoldMs ||
        MonotonicMs() - start_real >= kXoffHoldMs || PendingEndSignal() != 0) {
      TransmitPaused = false;
      break;
    }
    IoWait();
    RunOutputWaitHook();
  }
  g_xoff_held_ms += held;
}

uint8_t LineControl(uint8_t data_bits, char parity, uint8_t stop_bits) {
  uint8_t lcr = 0;
  if (parity == 'E') lcr += 0x18;
  if (parity == 'O') lcr += 0x08;
  if (stop_bits == 2) lcr += 0x04;
  lcr += data_bits == 7 ? 0x02 : 0x03;
  return lcr;
}

}  // namespace

const UartDriverState& UartState() {
  return g_state;
}

void UartReset() {
  g_state = UartDriverState{};
  ReceiveRing.Head = 0;
  ReceiveRing.Tail = 0;
  ReceiveRing.Count = 0;
  TransmitPaused = false;
  CtsHandshake = true;
  g_cts_gave_up = g_thr_gave_up = false;
  g_xoff_held_ms = 0;
}

int64_t UartXoffHeldMs() {
  return g_xoff_held_ms;
}

bool UartOpen(uint8_t port, uint16_t rate, uint16_t base_override, uint8_t irq_override,
              uint16_t vector_override, uint8_t data_bits, char parity, uint8_t stop_bits) {
  if (g_state.Open) UartClose();
  if (rate == 0) return false;
  uint16_t base, irq, vector;
  if (irq_override != 0) {
    irq = irq_override;
    base = base_override;
    vector = vector_override;
  } else {
    if (port < 1 || port > 8) return false;
    base = UartPortTable[port - 1].BaseAddress;
    irq = UartPortTable[port - 1].Irq;
    vector = static_cast<uint16_t>(irq + 8);
  }
  g_state.BaseAddress = base;
  g_state.Irq = irq;
  g_state.Vector = vector;
  // A base off the 8-byte grid straddles two blocks: the bus serves it.
  g_block = base % 8 == 0 ? hardware_detail::UartSlot(base) : nullptr;
  // This flow sends, one disabled-interrupt write per character.
  TakeCheapInterruptFlag();
  StartUartReceivers();  // stopped by an earlier close

  g_state.SavedLcr = PortIn(Reg(kLcr));
  PortOut(Reg(kLcr), LineControl(data_bits, parity, stop_bits));

  const uint8_t v = static_cast<uint8_t>(vector);
  g_state.SavedVector = GetInterruptVector(v);
  SetInterruptVector(v, UartReceiveInterrupt);

  DisableInterrupts();
  PortOut(Reg(kLcr), PortIn(Reg(kLcr)) & ~kDlab);
  (void)PortIn(Reg(kLsr));
  (void)PortIn(Reg(kThr));
  g_state.SavedMask = PortIn(kPicMask);
  // The master controller has lines 0 to 7; a higher IRQ override has no
  // bit there to clear.
  const uint8_t irq_bit = irq < 8 ? static_cast<uint8_t>(1u << irq) : 0;
  PortOut(kPicMask, g_state.SavedMask & static_cast<uint8_t>(~irq_bit));
  g_state.SavedIer = PortIn(Reg(kIer));
  PortOut(Reg(kIer), 0x01);
  PortOut(Reg(kMcr), PortIn(Reg(kMcr)) | kOut2);
  EnableInterrupts();

  const uint16_t divisor = static_cast<uint16_t>(115200u / rate);
  const uint8_t lcr = PortIn(Reg(kLcr));
  PortOut(Reg(kLcr), lcr | kDlab);
  PortOut(Reg(kThr), static_cast<uint8_t>(divisor & 0xFF));
  PortOut(Reg(kIer), static_cast<uint8_t>(divisor >> 8));
  PortOut(Reg(kLcr), lcr & ~kDlab);

  g_state.Open = true;
  return true;
}

void UartClose() {
  if (!g_state.Open) return;
  DisableInterrupts();
  PortOut(Reg(kIer), g_state.SavedIer);
  PortOut(Reg(kLcr), g_state.SavedLcr);
  PortOut(kPicMask, g_state.SavedMask);
  EnableInterrupts();
  SetInterruptVector(static_cast<uint8_t>(g_state.Vector), g_state.SavedVector);
  g_state.Open = false;
  // Their lines are freed when the program ends, after the door returns.
  StopUartReceivers();
}

void UartReceiveInterrupt() {
  EnableInterrupts();
  UartReceiveRing& ring = ReceiveRing;
  const uint8_t c = PortIn(Reg(kThr));  // read even when full: the UART may interrupt again
  if (ring.Count.load(std::memory_order_acquire) < UartReceiveRing::kCapacity) {
    if (c == kXoff) {
      TransmitPaused = true;
    } else if (c == kXon) {
      TransmitPaused = false;
    } else {
      TransmitPaused = false;
      const uint16_t head = ring.Head.load(std::memory_order_relaxed);
      ring.Cells[head] = c;
      ring.Head.store(head == UartReceiveRing::kLastCell ? 0 : head + 1, std::memory_order_relaxed);
      ring.Count.fetch_add(1, std::memory_order_release);
    }
  }
  DisableInterrupts();
  PortOut(kPicCommand, 0x20);
}

bool UartCharReady() {
  return ReceiveRing.Count.load(std::memory_order_acquire) != 0;
}

char UartReadChar() {
  UartReceiveRing& ring = ReceiveRing;
  if (ring.Count.load(std::memory_order_acquire) == 0) return 0;
  const uint16_t tail = ring.Tail.load(std::memory_order_relaxed);
  const char c = static_cast<char>(ring.Cells[tail]);
  ring.Tail.store(tail == UartReceiveRing::kLastCell ? 0 : tail + 1, std::memory_order_relaxed);
  ring.Count.fetch_sub(1, std::memory_order_acq_rel);
  return c;
}

void UartPurgeInput() {
  while (UartCharReady()) (void)UartReadChar();
}

bool UartCarrier() {
  if (!g_state.Open) return false;
  for (int i = 0; i < kCarrierReads; ++i) {
    if (PortIn(Reg(kMsr)) & kCarrierDetect) return true;
  }
  return false;
}

bool UartRinging() {
  return g_state.Open && (PortIn(Reg(kMsr)) & kRing);
}

namespace {

template <class Access>
inline void SendOne(Access bus, char c) {
  bus.Out(kMcr, 0x0B);
  if (CtsHandshake && !WaitForStatus(bus, kMsr, kCts, &g_cts_gave_up, kStatusWaitMs)) return;
  if (!WaitForStatus(bus, kLsr, kThrEmpty, &g_thr_gave_up, kAsLongAsTheLine)) return;
  if (TransmitPaused.load(std::memory_order_relaxed)) {
    WaitOutXoff();
    if (!g_state.Open) return;
    // The supervision ran meanwhile and may have spent the room: looked at
    // again, or the line would wait with the interrupts held and no one
    // supervising.
    if (!WaitForStatus(bus, kLsr, kThrEmpty, &g_thr_gave_up, kAsLongAsTheLine)) return;
  }
  if (!g_state.Open) return;
  DisableInterrupts();
  bus.Out(kThr, static_cast<uint8_t>(c));
  EnableInterrupts();
}

}  // namespace

void UartSendText(std::string_view text) {
  auto held_off = [](auto thr) { return WithInterruptsHeldCheap(thr); };
  auto paused = [] { return TransmitPaused.load(std::memory_order_relaxed); };
  for (size_t i = 0; i < text.size(); ++i) {
    if (!g_state.Open) return;
    // Looked at per character: a wait inside one may hang up or start the log.
    Uart8250* u = g_block != nullptr ? g_block->load(std::memory_order_relaxed) : nullptr;
    if (u != nullptr && CheapInterruptFlagFree()) {
      // Nearly every character: the modem lines raised already, CTS up,
      // room, no XOFF; the same accesses as SendOne's, a run in one call.
      const size_t sent =
          u->SendRun(0x0B, CtsHandshake, text.data() + i, text.size() - i, paused, held_off);
      if (sent != 0) {
        // As WaitForStatus after a bit seen at the first look.
        if (CtsHandshake) g_cts_gave_up = false;
        g_thr_gave_up = false;
        i += sent - 1;
        continue;
      }
      SendOne(UartAccess{u}, text[i]);
    } else if (u != nullptr) {
      SendOne(UartAccess{u}, text[i]);
    } else {
      SendOne(BusAccess{}, text[i]);
    }
  }
}

void UartSendChar(char c) {
  UartSendText(std::string_view(&c, 1));
}

void UartHangup() {
  if (!g_state.Open) return;
  PortOut(Reg(kMcr), 0x00);
  DelayMs(1000);
  PortOut(Reg(kMcr), 0x03);
}

}  // namespace orv
