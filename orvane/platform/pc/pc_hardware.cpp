/*
 * Routes register accesses the inline path cannot serve to the emulated 8259 or a UART, and
 * delivers UART interrupts to handlers the driver installed. A received byte travels from a UART's
 * receiver thread through RaiseUartInterrupt, which takes the interrupt flag, marks the line in
 * service and runs the handler on that thread. The in-service bit then stays set until the driver
 * writes end-of-interrupt to port 20h. Changes to the mask, the in-service bits or a vector poke
 * the UARTs, so a held byte gets another try. UARTs are made at the first slow access to a port
 * other than the 8259's.
 */
#include "orvane/platform/pc/pc_hardware.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "orvane/platform/line/lines.h"
#include "orvane/platform/pc/pc_hardware_internal.h"
#include "orvane/platform/pc/testing.h"
#include "orvane/platform/pc/uart8250.h"

namespace orv {
namespace {

constexpr uint16_t kPicCommand = 0x20, kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;
// Bits 3, 4, 5 and 7 are set, so IRQ 3 and 4, which the UARTs use, stay blocked until a driver
// clears their bits at port 21h.
constexpr uint8_t kPowerOnMask = 0xB8;  // timer, keyboard, cascade and disk open
constexpr size_t kLogLimit = 1 << 20;

static_assert(std::size(kPcSerialPorts) == kLinePorts);

using hardware_detail::g_cpu_owner;
using hardware_detail::g_logging;
using hardware_detail::g_uart_of_block;

// setup_mu guards making, stopping and resetting the UARTs, and log_mu guards the log. The atomics
// are read by the door and the receiver threads without either lock.
struct Hardware {
  std::mutex setup_mu;
  std::atomic<bool> made{false};
  std::array<std::unique_ptr<Uart8250>, kLinePorts> uarts;

  std::atomic<uint8_t> pic_mask{kPowerOnMask};
  std::atomic<uint8_t> in_service{0};
  std::array<std::atomic<InterruptHandler>, 256> vectors{};

  std::mutex log_mu;
  std::vector<HardwareAccess> log;

  std::atomic<int> wake_fd{-1};
  std::atomic<bool> wake_signalled{false};  // the descriptor has something to drain
};

// Made before main, so the register accesses of every character need no
// check that it exists.
Hardware g_hardware;
inline Hardware& Hw() {
  return g_hardware;
}

// Looks at g_logging again under the lock, because HardwareLogTake may have ended the log since
// Log's unlocked look. Once the log is full, later accesses are dropped and the earliest kept.
void Record(HardwareAccess::Kind kind, uint16_t port, uint8_t value) {
  Hardware& hw = Hw();
  std::lock_guard<std::mutex> lock(hw.log_mu);
  if (g_logging && hw.log.size() < kLogLimit) hw.log.push_back({kind, port, value});
}

inline void Log(HardwareAccess::Kind kind, uint16_t port, uint8_t value) {
  if (g_logging.load(std::memory_order_relaxed)) Record(kind, port, value);
}

// The UARTs in the inline path's table, or out of it.
void ServeInline(bool on) {
  Hardware& hw = Hw();
  for (int i = 0; i < kLinePorts; ++i) {
    Uart8250* u = on ? hw.uarts[static_cast<size_t>(i)].get() : nullptr;
    // Base 3F8h is 1016, so its UART goes in slot 127, which serves 3F8h to 3FFh.
    g_uart_of_block[kPcSerialPorts[i].BaseAddress / 8].store(u, std::memory_order_relaxed);
  }
}

void MakeUarts() {
  Hardware& hw = Hw();
  std::lock_guard<std::mutex> lock(hw.setup_mu);
  if (hw.made) return;
  for (int i = 0; i < kLinePorts; ++i) {
    hw.uarts[static_cast<size_t>(i)] = std::make_unique<Uart8250>(
        kPcSerialPorts[i].BaseAddress, kPcSerialPorts[i].Irq, LineForPort(i + 1));
  }
  // Stored with release after the array is filled: a flow that reads true with acquire in UartAt
  // may use the pointers without the lock.
  hw.made.store(true, std::memory_order_release);
  ServeInline(!g_logging);
}

// Any other register access finds its UART here, making the UARTs first.
Uart8250* UartAt(uint16_t port) {
  Hardware& hw = Hw();
  if (!hw.made.load(std::memory_order_acquire)) MakeUarts();
  for (int i = 0; i < kLinePorts; ++i) {
    if (kPcSerialPorts[i].BaseAddress / 8 == port / 8) {
      return hw.uarts[static_cast<size_t>(i)].get();
    }
  }
  return nullptr;
}

void PokeAll() {
  for (auto& u : Hw().uarts) {
    if (u) u->Poke();
  }
}

}  // namespace

std::atomic<Uart8250*> hardware_detail::g_uart_of_block[hardware_detail::kBlocks] = {};
std::atomic<bool> hardware_detail::g_logging{false};
std::atomic<const void*> hardware_detail::g_cpu_owner{nullptr};
std::atomic<const void*> hardware_detail::g_fast_flow{nullptr};
std::atomic<bool> hardware_detail::g_fast_held{false};

uint8_t PortIn(uint16_t port) {
  return hardware_detail::PortInInline(port);
}

void PortOut(uint16_t port, uint8_t value) {
  hardware_detail::PortOutInline(port, value);
}

namespace {

// Every running thread of the process passes a full memory barrier before
// it returns: the cheap flag holder's mark is then visible here.
bool ProcessBarrier() {
  return syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
}

}  // namespace

void TakeCheapInterruptFlag() {
  // The kernel wants a process to register before it uses the expedited barrier. The static does
  // this once and also tries the barrier itself.
  static const bool offered =
      syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 &&
      ProcessBarrier();
  if (!offered) return;
  const void* none = nullptr;
  // Succeeds only while no flow is recorded, so a later caller leaves the first one in place.
  hardware_detail::g_fast_flow.compare_exchange_strong(none, hardware_detail::FlowMark());
}

uint8_t hardware_detail::PortInSlow(uint16_t port) {
  uint8_t v = 0xFF;  // an empty bus reads all ones
  if (port == kPicMask) {
    v = Hw().pic_mask;
  } else if (port == kPicCommand) {
    v = Hw().in_service;
  } else if (Uart8250* u = UartAt(port)) {
    v = u->Read(port - u->Base());
  }
  Log(HardwareAccess::kIn, port, v);
  return v;
}

void hardware_detail::PortOutSlow(uint16_t port, uint8_t value) {
  // Logged before it takes effect, so accesses by a handler this write lets through come later in
  // the log.
  Log(HardwareAccess::kOut, port, value);
  Hardware& hw = Hw();
  if (port == kPicMask) {
    hw.pic_mask = value;
    PokeAll();
  } else if (port == kPicCommand) {
    if (value == kEndOfInterrupt) {
      // Non-specific: the highest-priority line in service ends.
      const uint8_t s = hw.in_service;
      // Clears the lowest set bit, the highest priority: with IRQ 3 and 4 in service, 18h becomes
      // 10h. Zero stays zero.
      hw.in_service = static_cast<uint8_t>(s & (s - 1));
      PokeAll();
    }
  } else if (Uart8250* u = UartAt(port)) {
    u->Write(port - u->Base(), value);
  }
}

InterruptHandler GetInterruptVector(uint8_t vector) {
  return Hw().vectors[vector];
}

void SetInterruptVector(uint8_t vector, InterruptHandler handler) {
  Log(HardwareAccess::kSetVector, vector, 0);
  Hw().vectors[vector] = handler;
  PokeAll();
}

namespace {

// The other flow holds it only briefly, but may be held off itself: spin a
// little, then give way.
void GiveWay(int round) {
  if (round < 64) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

}  // namespace

void hardware_detail::DisableInterruptsSlow() {
  const void* const me = FlowMark();
  // Without this a second disable by the same flow would spin forever on its own mark.
  if (InterruptsHeldHere()) return;
  for (int round = 0;; ++round) {
    // Reset on each round, since a failed exchange overwrites it with the owner it found.
    const void* none = nullptr;
    if (g_cpu_owner.compare_exchange_weak(none, me, std::memory_order_acquire,
                                          std::memory_order_relaxed))
      break;
    GiveWay(round);
  }
  // Held against every slow taker; the cheap holder, should it hold the flag
  // now, sees our mark from its next look and lets go of this one.
  const void* fast = g_fast_flow.load(std::memory_order_relaxed);
  // The owner mark must be stored before the barrier, and g_fast_held read after it. Either this
  // flow then sees the cheap holder, or the cheap holder sees the mark and backs off.
  if (fast != nullptr && fast != me) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    (void)ProcessBarrier();
    for (int round = 0; g_fast_held.load(std::memory_order_acquire); ++round) GiveWay(round);
  }
  Log(HardwareAccess::kDisable, 0, 0);
}

void hardware_detail::EnableInterruptsSlow() {
  if (g_cpu_owner.load(std::memory_order_relaxed) != FlowMark()) return;
  // Logged while the flag is still held, so the next slow holder's disable cannot be recorded
  // ahead of it.
  Log(HardwareAccess::kEnable, 0, 0);
  g_cpu_owner.store(nullptr, std::memory_order_release);
}

// Call with interrupts enabled and not from a handler: the join would otherwise wait for a
// receiver thread that cannot finish.
void StopUartReceivers() {
  Hardware& hw = Hw();
  std::lock_guard<std::mutex> lock(hw.setup_mu);
  for (auto& u : hw.uarts) {
    if (u) u->StopReceiver();
  }
}

void StartUartReceivers() {
  Hardware& hw = Hw();
  std::lock_guard<std::mutex> lock(hw.setup_mu);
  for (auto& u : hw.uarts) {
    if (u) u->StartReceiver();
  }
}

void IoWait() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int InterruptWakeFd() {
  Hardware& hw = Hw();
  if (hw.wake_fd < 0) hw.wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  uint64_t drained;
  // One read resets an eventfd's count to zero, however many signals it had gathered. The flag
  // spares the system call when nothing was signalled.
  if (hw.wake_fd >= 0 && hw.wake_signalled.exchange(false))
    (void)!read(hw.wake_fd, &drained, sizeof drained);
  return hw.wake_fd;
}

void SignalInterruptWake() {
  const int fd = Hw().wake_fd;
  const uint64_t one = 1;
  if (fd < 0) return;
  Hw().wake_signalled = true;
  (void)!write(fd, &one, sizeof one);
}

void RaiseUartInterrupt(Uart8250& uart) {
  Hardware& hw = Hw();
  const int irq = uart.Irq();
  if (irq < 0 || irq > 7) return;
  const uint8_t bit = static_cast<uint8_t>(1 << irq);
  // A cheap first look, so a blocked interrupt does not contend for the flag. It is repeated below
  // because the wait for the flag may outlast a change to the mask or the UART.
  if ((hw.pic_mask & bit) || (hw.in_service & bit) || !uart.InterruptPending()) return;
  // Waits here while the door has interrupts disabled: delivery deferred.
  DisableInterrupts();
  // IRQ 0 to 7 use vectors 8 to 15, so IRQ 4 calls vector 0Ch.
  InterruptHandler handler = hw.vectors[static_cast<size_t>(irq + 8)];
  if (handler != nullptr && !(hw.pic_mask & bit) && !(hw.in_service & bit) &&
      uart.InterruptPending()) {
    hw.in_service = static_cast<uint8_t>(hw.in_service | bit);
    handler();
    SignalInterruptWake();
  }
  EnableInterrupts();  // the return from the interrupt restores the flag
}

void HardwareLogStart() {
  Hardware& hw = Hw();
  std::lock_guard<std::mutex> lock(hw.log_mu);
  g_logging = true;
  // Emptying the slots sends the accesses that follow down the slow path, where they are logged.
  ServeInline(false);
  hw.log.clear();
}

std::vector<HardwareAccess> HardwareLogTake() {
  Hardware& hw = Hw();
  std::lock_guard<std::mutex> lock(hw.log_mu);
  g_logging = false;
  if (hw.made) ServeInline(true);
  return std::move(hw.log);
}

void PcHardwareResetForTests() {
  Hardware& hw = Hw();
  // Resetting a UART joins its receiver, which may be waiting for the flag, so the caller's hold
  // is dropped first.
  EnableInterrupts();
  {
    std::lock_guard<std::mutex> lock(hw.setup_mu);
    hw.made = false;
    // The slots are emptied before the UARTs are destroyed, so that they do not keep pointers to
    // them.
    ServeInline(false);
    for (auto& u : hw.uarts) u.reset();
  }
  for (auto& v : hw.vectors) v = nullptr;
  hw.pic_mask = kPowerOnMask;
  hw.in_service = 0;
  std::lock_guard<std::mutex> lock(hw.log_mu);
  g_logging = false;
  hw.log.clear();
}

}  // namespace orv
