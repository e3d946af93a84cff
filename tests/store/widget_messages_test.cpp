// Messages from another node while the caller waits in the toolbox's
// widgets: each reaches him once, and the widget still works and looks right
// afterwards, on the caller's terminal (libvterm) and in the door's model.
// Over a positioned widget they take the screen's last rows until the next
// key; at a hot-key menu they go above its prompt, drawn again.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "orvane/door/edit_line.h"
#include "orvane/door/edit_text.h"
#include "orvane/door/menu.h"
#include "orvane/door/nodes.h"
#include "orvane/door/window.h"
#include "orvane/doorkit/core/kit.h"
#include "tests/api_screen/caller_view_fixture.h"

namespace orv::test {
namespace {

using namespace keys;

constexpr uint8_t kBackground = MakeAttribute(colour::Green);

std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class WidgetMessagesTest : public CallerViewTest {
 protected:
  void SetUp() override {
    CallerViewTest::SetUp();
    file_ = dir_ / "ORVSTORE.DB";
    nodes::Join(file_, "Board", 1, "JOE CALLER");
  }
  void TearDown() override {
    nodes::Leave();
    CallerViewTest::TearDown();
  }

  // Ann on node 2 sends `texts` to this node, in order; true when all went.
  bool AnnSends(const std::vector<std::string>& texts) {
    const pid_t pid = fork();
    if (pid == 0) {
      nodes::ForgetForTests();
      int code = 1;
      try {
        nodes::Join(file_, "Board", 2, "Ann");
        code = 0;
        for (const std::string& text : texts) code += nodes::Send("Board", 1, text) ? 0 : 1;
      } catch (...) {
      }
      _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Every row a text of its own, so what is put back can be told apart.
  void Background() {
    Start(true);
    for (int row = 1; row <= 25; ++row) {
      screen::MoveTo(1, row);
      screen::Colour(kBackground);
      DoorWriteText(Text("background row " + std::to_string(row) + " ....+....+....+....+"));
    }
    screen::Colour(MakeAttribute(colour::LightGrey));
    screen::MoveTo(1, 1);
    Take();
  }

  std::vector<std::string> PeerRows() const {
    std::vector<std::string> rows(1);  // rows[1] is the first
    for (int row = 1; row <= 25; ++row) rows.push_back(peer_->RowText(row));
    return rows;
  }

  // On the caller's side (a thread of the test's): his terminal fed with
  // what came until `marker` and a moment's quiet after it (the door writes
  // the message's rows in one go); then his screen is `*during`.
  void SeeMessage(const std::string& marker, std::vector<std::string>* during) {
    std::string got;
    while (got.find(marker) == std::string::npos) {
      pollfd p{caller_.caller, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      char buffer[4096];
      const ssize_t n = read(caller_.caller, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    for (;;) {
      pollfd p{caller_.caller, POLLIN, 0};
      if (poll(&p, 1, 300) <= 0) break;
      char buffer[4096];
      const ssize_t n = read(caller_.caller, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    sent_ += got;
    FeedPeer(got);
    *during = PeerRows();
  }

  // Ann on node 2, here already, sends `text` when told to (from a thread
  // of the test's: a fork there could copy a lock the door's thread holds).
  struct Later {
    pid_t pid = -1;
    int go = -1;
  };
  Later AnnSendsLater(const std::string& text) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipe_fds[1]);
      nodes::ForgetForTests();
      int code = 1;
      try {
        nodes::Join(file_, "Board", 2, "Ann");
        char c = 0;
        if (read(pipe_fds[0], &c, 1) == 1) code = nodes::Send("Board", 1, text) ? 0 : 1;
      } catch (...) {
      }
      _exit(code);
    }
    close(pipe_fds[0]);
    return {pid, pipe_fds[1]};
  }
  static bool Sent(const Later& ann) {
    int status = 0;
    close(ann.go);
    waitpid(ann.pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The caller's bytes (into sent_) once `first` has come and `marker`
  // after it: Ann's message is sent in between.
  void SeeMessageAfter(const std::string& first, const std::string& marker, const Later& ann) {
    std::string got;
    auto read_until = [&](const std::string& text) {
      while (got.find(text) == std::string::npos) {
        pollfd p{caller_.caller, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return;
        char buffer[4096];
        const ssize_t n = read(caller_.caller, buffer, sizeof buffer);
        if (n <= 0) return;
        got.append(buffer, static_cast<size_t>(n));
      }
    };
    read_until(first);
    EXPECT_EQ(write(ann.go, "g", 1), 1);
    read_until(marker);
    sent_ += got;
  }

  std::string file_;
};

std::string Cols(const std::string& row, int col, int width) {
  return row.substr(static_cast<size_t>(col - 1), static_cast<size_t>(width));
}

std::vector<MenuItem> SixItems() {
  std::vector<MenuItem> items;
  for (int i = 0; i < 6; ++i) items.push_back({"Item " + std::to_string(i), 0});
  return items;
}

// Three messages take the last three rows over a list whose last two items
// lie there; the first key puts back what they covered and moves the list.
TEST_F(WidgetMessagesTest, LightbarMenuKeepsItsListAndTheRowsUnderTheMessages) {
  Background();
  const std::vector<std::string> before = PeerRows();
  ASSERT_TRUE(AnnSends({"one", "two", "three"}));
  std::vector<std::string> during;
  std::thread caller([&] {
    SeeMessage("three", &during);
    caller_.Send(kDown + kEnter);
  });
  const Rect area{30, 19, 20, 6};
  const std::optional<size_t> answer = LightbarMenu(SixItems(), {.area = area});
  caller.join();
  Take();
  EXPECT_EQ(answer, 1u);
  ASSERT_EQ(during.size(), 26u);
  EXPECT_EQ(during[23].rfind("Ann (node 2): one", 0), 0u) << during[23];
  EXPECT_EQ(during[24].rfind("Ann (node 2): two", 0), 0u) << during[24];
  EXPECT_EQ(during[25].rfind("Ann (node 2): three", 0), 0u) << during[25];
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string after = peer_->RowText(row);
    if (row < 19 || row > 24) {
      EXPECT_EQ(after, before[static_cast<size_t>(row)]);
      if (row < 19) {
        EXPECT_EQ(during[static_cast<size_t>(row)], after) << "never scrolled";
      }
      continue;
    }
    std::string item = " Item " + std::to_string(row - 19);
    item.resize(20, ' ');
    EXPECT_EQ(Cols(after, 30, 20), item);
    EXPECT_EQ(Cols(after, 1, 29), Cols(before[static_cast<size_t>(row)], 1, 29));
    if (row < 23) {
      EXPECT_EQ(during[static_cast<size_t>(row)], after);
    }
  }
  // The highlight moved with the key, onto the second item.
  EXPECT_EQ(PeerAttr(31, 20), MakeAttribute(colour::Black, colour::Cyan));
  EXPECT_EQ(PeerAttr(31, 19), MakeAttribute(colour::LightGrey, colour::Blue));
  EXPECT_EQ(PeerAttr(1, 25) & 0x0F, kBackground);
  for (const char* text : {"one", "two", "three"}) EXPECT_EQ(Count(sent_, text), 1u) << text;
  ExpectModelIsPeer();
}

// A popup over the background: the message leaves its frame and list as
// they were; the key still picks, and closing puts back the whole screen.
TEST_F(WidgetMessagesTest, PopupMenuPicksAndClosesOverTheWholeScreenAgain) {
  Background();
  const std::vector<std::string> before = PeerRows();
  ASSERT_TRUE(AnnSends({"popup?"}));
  std::vector<std::string> during;
  std::thread caller([&] {
    SeeMessage("popup?", &during);
    caller_.Send(kDown + kEnter);
  });
  const Rect frame{20, 18, 24, 8};  // its bottom row under the message
  EXPECT_EQ(PopupMenu(SixItems(), {.area = frame, .title = "Pick"}), 1u);
  caller.join();
  Take();
  ASSERT_EQ(during.size(), 26u);
  EXPECT_EQ(during[25].rfind("Ann (node 2): popup?", 0), 0u) << during[25];
  EXPECT_NE(during[18].find("Pick"), std::string::npos) << during[18];
  for (int row = 19; row <= 24; ++row) {
    EXPECT_NE(
        Cols(during[static_cast<size_t>(row)], 21, 22).find("Item " + std::to_string(row - 19)),
        std::string::npos)
        << row;
  }
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(peer_->RowText(row), before[static_cast<size_t>(row)]) << row;
  }
  EXPECT_EQ(Count(sent_, "popup?"), 1u);
  ExpectModelIsPeer();
}

// A field on the last row: the message covers it until the caller's key,
// which then edits the field as it would have.
TEST_F(WidgetMessagesTest, EditLineOnTheLastRowTakesTheKeyAfterTheMessage) {
  Background();
  const std::vector<std::string> before = PeerRows();
  ASSERT_TRUE(AnnSends({"hello\x01 @X0Cthere"}));
  std::vector<std::string> during;
  std::thread caller([&] {
    SeeMessage("there", &during);
    caller_.Send("x" + kEnter);
  });
  screen::MoveTo(40, 25);
  const std::optional<std::string> got = EditLine("abc", 20, {.width = 21});
  caller.join();
  Take();
  EXPECT_EQ(got, "abcx");
  ASSERT_EQ(during.size(), 26u);
  // Caller text: no code run, controls as "?".
  EXPECT_EQ(during[25].rfind("Ann (node 2): hello? @X0Cthere", 0), 0u) << during[25];
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(during[static_cast<size_t>(row)], before[static_cast<size_t>(row)]) << row;
    EXPECT_EQ(peer_->RowText(row), before[static_cast<size_t>(row)]) << row;
  }
  EXPECT_EQ(Cols(peer_->RowText(25), 1, 39), Cols(before[25], 1, 39));
  EXPECT_EQ(Cols(peer_->RowText(25), 40, 21), "abcx" + std::string(17, ' '));
  EXPECT_EQ(PeerAttr(40, 25), MakeAttribute(colour::White, colour::Blue));
  EXPECT_EQ(Count(sent_, "there"), 1u);
  ExpectModelIsPeer();
}

// The editor in a window, and a door waiting for a key in a window: the
// message leaves the window as it was, and the rows under it come back.
TEST_F(WidgetMessagesTest, EditTextAndAWindowStayWholeUnderAMessage) {
  for (const bool editor : {true, false}) {
    SCOPED_TRACE(editor ? "EditText" : "GetKey in a window");
    Background();
    Window window = OpenWindow(Rect{10, 15, 40, 11}, "Write");
    ASSERT_TRUE(window.IsOpen());
    DoorWriteText(Text("Hi"));
    Take();
    const std::vector<std::string> before = PeerRows();
    const std::string marker = editor ? "for the editor" : "for the window";
    ASSERT_TRUE(AnnSends({marker}));
    std::vector<std::string> during;
    std::thread caller([&] {
      SeeMessage(marker, &during);
      caller_.Send(editor ? "ok\x1a" : "k");
    });
    if (editor) {
      EXPECT_EQ(api::EditText({}, {.area = window.Inside()}),
                std::optional<std::vector<std::string>>(std::vector<std::string>{"ok"}));
    } else {
      EXPECT_EQ(api::GetKey().ch, 'k');
    }
    caller.join();
    Take();
    ASSERT_EQ(during.size(), 26u);
    EXPECT_EQ(during[25].rfind("Ann (node 2): " + marker, 0), 0u) << during[25];
    for (int row = 1; row <= 24; ++row) {
      if (!editor) {
        EXPECT_EQ(during[static_cast<size_t>(row)], before[static_cast<size_t>(row)]);
      }
      // The frame and what is beside it never moved.
      EXPECT_EQ(Cols(during[static_cast<size_t>(row)], 1, 9),
                Cols(before[static_cast<size_t>(row)], 1, 9));
    }
    EXPECT_EQ(Cols(during[15], 10, 40), Cols(before[15], 10, 40)) << "the frame's top";
    // The window's last row was under the message: back, frame and all.
    EXPECT_EQ(peer_->RowText(25), before[25]);
    if (editor) {
      EXPECT_EQ(Cols(peer_->RowText(16), 11, 2), "ok");
    }
    EXPECT_EQ(Count(sent_, marker), 1u);
    ExpectModelIsPeer();
    window.Close();
    Take();
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(peer_->RowText(row).rfind("background row " + std::to_string(row) + " ", 0), 0u)
          << row << ": " << peer_->RowText(row);
    }
    ExpectModelIsPeer();
  }
}

// A hot-key menu waits as a key prompt: the message on a line of its own
// under the menu, then the menu's prompt as the caller saw it, colours too;
// his key still answers the menu. For an ANSI and a plain caller alike.
TEST_F(WidgetMessagesTest, HotkeyMenuDrawsItsPromptAgainUnderTheMessage) {
  for (const bool ansi : {true, false}) {
    SCOPED_TRACE(ansi ? "ANSI" : "ASCII");
    Start(ansi);
    const std::string path = dir_ / "MENU.ANS";
    {
      std::ofstream out(path, std::ios::binary);
      out << "(P)lay  (Q)uit\r\n@X0EYour @X0Bchoice:@X07 ";
    }
    Take();
    ASSERT_TRUE(AnnSends({"a game?"}));
    std::vector<std::string> during;
    std::thread caller([&] {
      SeeMessage("a game?", &during);
      caller_.Send("q");
    });
    EXPECT_EQ(api::HotkeyMenu(Text(path), "PQ"), 'Q');
    caller.join();
    Take();
    ASSERT_EQ(during.size(), 26u);
    EXPECT_EQ(during[1].rfind("(P)lay  (Q)uit", 0), 0u) << during[1];
    EXPECT_EQ(Trimmed(during[2]), "Your choice:");
    EXPECT_EQ(Trimmed(during[3]), "Ann (node 2): a game?");
    EXPECT_EQ(Trimmed(during[4]), "Your choice:");
    EXPECT_EQ(peer_->CursorRow(), 4);
    EXPECT_EQ(peer_->CursorColumn(), 14);
    if (ansi) {
      EXPECT_EQ(PeerAttr(1, 4), MakeAttribute(colour::Yellow));
      EXPECT_EQ(PeerAttr(6, 4), MakeAttribute(colour::LightCyan));
      EXPECT_EQ(sent_.find("@X0"), std::string::npos) << sent_;
    }
    EXPECT_EQ(Count(sent_, "a game?"), 1u);
    ExpectModelIsPeer();
  }
}

// A caller without ANSI gets the field and the editor as lines: the message
// on a line of its own, then the field's prompt and text, or the editor's
// half-typed line, written again; typing goes on where it was.
TEST_F(WidgetMessagesTest, PlainFieldAndEditorWriteTheirLineAgainUnderTheMessage) {
  for (const bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "EditText" : "EditLine");
    Start(false);
    const std::string marker = editor ? "to the editor" : "to the field";
    if (!editor) DoorWrite(Text("@X0ESubject:@X07 "));
    const Later ann = AnnSendsLater(marker);
    std::thread caller([&] {
      caller_.Send("hal");
      SeeMessageAfter("hal", marker, ann);
      caller_.Send(editor ? "f\x1a" : "f\r");
    });
    if (editor) {
      EXPECT_EQ(api::EditText({}, {}),
                std::optional<std::vector<std::string>>(std::vector<std::string>{"half"}));
    } else {
      EXPECT_EQ(EditLine("", 20), "half");
    }
    caller.join();
    EXPECT_TRUE(Sent(ann));
    Take();
    const std::string prompt = editor ? "" : "Subject: ";
    const std::string shown = prompt + "hal\r\nAnn (node 2): " + marker + "\r\n" + prompt + "half";
    EXPECT_NE(sent_.find(shown), std::string::npos) << sent_;
    EXPECT_EQ(Count(sent_, marker), 1u);
  }
}

}  // namespace
}  // namespace orv::test
