// The editor's caller: keys sent down a socket pair before EditText runs,
// the bytes received fed to libvterm, the door's model of the caller's
// screen beside it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "orvane/door/edit_text.h"
#include "orvane/doorkit/output/pipeline.h"
#include "tests/api_input/api_input_fixture.h"
#include "tests/api_screen/screen_cells.h"
#include "tests/platform/vterm_view.h"

namespace orv::test {

using Lines = std::vector<std::string>;

// The caller's keys for the named keys of a script.
inline constexpr char kUp[] = "\x1b[A";
inline constexpr char kDown[] = "\x1b[B";
inline constexpr char kRight[] = "\x1b[C";
inline constexpr char kLeft[] = "\x1b[D";
inline constexpr char kHome[] = "\x1b[H";
inline constexpr char kEnd[] = "\x1b[F";
inline constexpr char kPgUp[] = "\x1b[5~";
inline constexpr char kPgDn[] = "\x1b[6~";
inline constexpr char kDelKey[] = "\x1b[3~";
inline constexpr char kSave[] = "\x1a";

class EditTextTest : public ApiInputTest {
 protected:
  void SetUp() override {
    ApiInputTest::SetUp();
    Drop().SetGraphicsMode("ANS");
    Session().PagePause = false;
    screen::Watch(80, 25);
    Received();
  }
  void TearDown() override {
    SetCallerBytesWatch(nullptr);
    ApiInputTest::TearDown();
  }

  // The keys, then the editor until it answers; what the caller received
  // goes into the terminal (and into `bytes`, when asked).
  std::optional<Lines> Edit(const std::string& keys, const Lines& start = {},
                            const api::EditTextOptions& options = {},
                            std::string* bytes = nullptr) {
    caller_.Send(keys);
    std::optional<Lines> result = api::EditText(start, options);
    const std::string received = Received();
    Feed(received);
    if (bytes) *bytes = received;
    return result;
  }

  void Feed(const std::string& cp437) { FeedCp437(&peer_, cp437); }

  std::string PeerCells() const { return test::PeerCells(peer_); }
  static std::string ModelCells() { return test::ModelCells(); }

  // What the terminal shows of `area`'s row `i` (0 the first).
  std::string AreaRow(const Rect& area, int i) const {
    return peer_.RowText(area.row + i)
        .substr(static_cast<size_t>(area.column - 1), static_cast<size_t>(area.width));
  }
  // The text rows show `lines` from the first, blanks below them.
  void ExpectShown(const Rect& area, const Lines& lines, const std::string& what) const {
    for (int i = 0; i < area.height - 1; ++i) {
      std::string want = static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : "";
      want.resize(static_cast<size_t>(area.width), ' ');
      EXPECT_EQ(AreaRow(area, i), want) << what << ", row " << i;
    }
  }

  VtermView peer_{25, 80};
};

}  // namespace orv::test
