// A caller on a socket pair whose screen is also a real terminal (libvterm)
// fed with every byte the caller receives, beside the door's own model of
// it, for the menus and fields.
#pragma once

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvane/door/screen.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/platform/line/lines.h"
#include "tests/api_input/api_input_fixture.h"
#include "tests/api_screen/screen_cells.h"
#include "tests/platform/vterm_view.h"

namespace orv::test {

// The caller's keys as a terminal sends them.
namespace keys {
inline const std::string kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D",
                         kHome = "\x1b[H", kEnd = "\x1b[F", kIns = "\x1b[2~", kDel = "\x1b[3~",
                         kPgUp = "\x1b[5~", kPgDn = "\x1b[6~", kEnter = "\r";
}  // namespace keys

class CallerViewTest : public ApiInputTest {
 protected:
  void Start(bool ansi) {
    Drop().SetGraphicsMode(ansi ? "ANS" : "ASC");
    Session().PagePause = false;
    screen::Watch(80, 25);
    Received();
    peer_ = std::make_unique<VtermView>(25, 80);
    sent_.clear();
  }
  void TearDown() override {
    SetCallerBytesWatch(nullptr);
    ApiInputTest::TearDown();
  }
  // What the caller received since the last look, into the terminal too.
  std::string Take() {
    const std::string bytes = Received();
    sent_ += bytes;
    FeedPeer(bytes);
    return bytes;
  }
  // Bytes as the caller received them into the terminal (CP437 as UTF-8),
  // a piece at a time as a terminal reads them.
  void FeedPeer(const std::string& bytes) {
    constexpr size_t kPiece = 4096;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
      std::string utf8;
      for (const char c : bytes.substr(at, kPiece)) {
        if (static_cast<uint8_t>(c) >= 0x80) {
          AppendCp437AsUtf8(static_cast<uint8_t>(c), &utf8);
        } else {
          utf8.push_back(c);
        }
      }
      peer_->Feed(utf8);
    }
  }
  // The terminal's text from (col, row), `width` characters.
  std::string PeerText(int col, int row, int width) const {
    return peer_->RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(width));
  }
  // The terminal's attribute at a cell, as a PC attribute.
  uint8_t PeerAttr(int col, int row) const { return PeerAttribute(*peer_, col, row); }
  // The door's model is what the terminal shows: every character, every
  // colour (a blank's background only), the cursor.
  void ExpectModelIsPeer() const {
    const CallerScreen& view = screen::View();
    for (int row = 1; row <= 25; ++row) {
      ASSERT_EQ(view.RowText(row), peer_->RowText(row)) << "row " << row;
      for (int col = 1; col <= 80; ++col) {
        const ScreenCell& c = view.Cell(col, row);
        const uint8_t mask = c.ch == ' ' ? 0x70 : 0x7F;
        ASSERT_EQ(c.attr & mask, PeerAttr(col, row) & mask) << "col " << col << " row " << row;
      }
    }
    EXPECT_EQ(view.CursorColumn(), peer_->CursorColumn());
    EXPECT_EQ(view.CursorRow(), peer_->CursorRow());
  }

  // `bytes` from the caller as fast as the door takes them: sent at once,
  // most of a flood would be dropped as the line's overrun. For a thread
  // of the test's own while the door runs.
  void SendPaced(const std::string& bytes) {
    const Line* line = lines_detail::g_opened[1];
    constexpr size_t kChunk = 4096;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
      for (;;) {
        int unread = 0;
        ioctl(caller_.door, FIONREAD, &unread);
        if (unread == 0 && (line == nullptr || line->InputCount() < Line::kInputLimit - kChunk)) {
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      caller_.Send(bytes.substr(at, kChunk));
    }
  }

  // A megabyte of `pieces` in a fixed pseudo-random order, one of `ends`
  // now and then, sent while `call` runs again and again until all of it is
  // taken; then `finish` (which ends a call) till the last call is over.
  // Answers what the caller received meanwhile (the terminal fed with it
  // too) and how many calls ran.
  std::string Flood(const std::vector<std::string>& pieces, const std::vector<std::string>& ends,
                    const std::function<void()>& call, size_t* calls,
                    const std::string& finish = "\r") {
    std::string flood;
    uint32_t seed = 7;
    while (flood.size() < (1u << 20)) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t r = seed >> 8;
      flood += r % 40 == 0 ? ends[(r / 40) % ends.size()] : pieces[(r / 40) % pieces.size()];
    }
    std::atomic<bool> sent{false}, done{false};
    std::thread sender([&] {
      SendPaced(flood);
      sent = true;
      while (!done) {
        caller_.Send(finish);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    std::mutex mu;
    std::string received;
    std::thread reader([&] {
      while (!done) {
        const std::string got = caller_.Receive(50);
        const std::lock_guard<std::mutex> lock(mu);
        received += got;
      }
    });
    *calls = 0;
    do {
      call();
      ++*calls;
    } while (!sent || ComCharReady());
    LinesFlushAll();
    done = true;
    sender.join();
    reader.join();
    received += caller_.Receive(100);
    FeedPeer(received);
    return received;
  }

  std::unique_ptr<VtermView> peer_;
  std::string sent_;  // everything the caller received since Start
};

}  // namespace orv::test
