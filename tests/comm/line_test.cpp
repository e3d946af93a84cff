#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "orvane/platform/line/line_backend.h"
#include "orvane/platform/line/line_codec.h"
#include "orvane/platform/line/line_setting.h"
#include "tests/comm/comm_fixture.h"

namespace orv {
namespace {

using test::Eventually;
using test::SocketPair;

// IAC WILL ECHO and IAC WILL SUPPRESS-GO-AHEAD, which a telnet line sends ahead of its first
// output.
const std::string kTelnetOffer = "\xFF\xFB\x01\xFF\xFB\x03";

std::string DecodeTelnet(const std::string& in) {
  TelnetDecoder d;
  std::string out;
  for (char c : in) d.Feed(static_cast<uint8_t>(c), &out);
  return out;
}

TEST(TelnetDecoder, ConsumesCommandsAndFoldsLineEnds) {
  // Inputs that hold a zero byte need the explicit length, or the string would end there. CR LF
  // and CR NUL both fold to a single CR, while in CR CR LF the first CR stands alone and only the
  // second absorbs the LF. The window size case carries 0050h by 0018h, that is 80 by 24, and none
  // of it may reach the door.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ab", "ab"},
      {std::string("a\xFF\xFD\x01z", 5), "az"},                         // DO ECHO
      {std::string("\xFF\xFB\x18\xFF\xFE\x03x", 7), "x"},               // WILL, DONT
      {std::string("\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0k", 10), "k"},  // window size talk
      {std::string("\xFF\xFA\x01\xFF\xFF\x02\xFF\xF0k", 9), "k"},       // doubled IAC inside
      {std::string("\xFF\xF1q", 3), "q"},                               // NOP
      {std::string("\xFF\xFF", 2), std::string("\xFF", 1)},
      {std::string("\r\0a", 3), "\ra"},
      {"\r\nb", "\rb"},
      {"\rc", "\rc"},
      {"\r\r\n", "\r\r"},
      {std::string("\x01\x7F\x80\xFE", 4), std::string("\x01\x7F\x80\xFE", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeTelnet(c.in), c.out) << c.in;
}

// A command split before its option byte and a CR split from its NUL must decode as if they had
// come in one piece.
TEST(TelnetDecoder, KeepsStateAcrossReads) {
  TelnetDecoder d;
  std::string out;
  for (uint8_t b : {0xFF, 0xFD}) d.Feed(b, &out);
  d.Feed(0x01, &out);
  d.Feed('\r', &out);
  d.Feed('\0', &out);
  d.Feed('x', &out);
  EXPECT_EQ(out, "\rx");
}

TEST(Utf8Codec, TranslatesBothWays) {
  Utf8Decoder d;
  std::string keys;
  // The C3h before z opens a sequence that z cannot continue: the decoder gives one ? for the cut
  // sequence and still delivers the z.
  for (char c : std::string("a\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80\xC3z\xFF")) {
    d.Feed(static_cast<uint8_t>(c), &keys);
  }
  // e-acute is 82h, the box line C4h; an emoji has no PC glyph; a cut
  // sequence and a stray byte are unknown characters.
  EXPECT_EQ(keys, "a\x82\xC4??z?");

  std::string out;
  // Control bytes and ASCII pass unchanged; bytes from the upper half become the UTF-8 form of
  // their PC glyph, three bytes each for C4h and FEh.
  for (uint8_t b : {0x1B, 0x0D, 0x0A, 0x41, 0xC4, 0xFE}) Utf8Encode(b, &out);
  EXPECT_EQ(out, "\x1B\r\nA\xE2\x94\x80\xE2\x96\xA0");
}

TEST(LineSetting, ParsesTheForms) {
  LineSetting s;
  std::string why;
  ASSERT_TRUE(ParseLineSetting("stdio", &s, &why));
  EXPECT_EQ(s.kind, LineKind::kStdio);
  ASSERT_TRUE(ParseLineSetting("fd:7,telnet,utf8", &s, &why));
  EXPECT_EQ(s.kind, LineKind::kFd);
  EXPECT_EQ(s.fd, 7);
  EXPECT_TRUE(s.telnet);
  EXPECT_TRUE(s.utf8);
  ASSERT_TRUE(ParseLineSetting("tty:/dev/ttyS0", &s, &why));
  EXPECT_EQ(s.path, "/dev/ttyS0");
  ASSERT_TRUE(ParseLineSetting("tcp:[::1]:2323,telnet", &s, &why));
  EXPECT_EQ(s.host, "::1");
  EXPECT_EQ(s.port, "2323");

  // Among the refused forms are a TCP address lacking its host or its port, an unknown option, and
  // telnet on a serial device.
  for (const char* bad : {"", "fd:", "fd:x", "tty:", "tcp:host", "tcp::23", "tcp:host:", "serial",
                          "fd:3,fast", "tty:/dev/ttyS0,telnet"}) {
    EXPECT_FALSE(ParseLineSetting(bad, &s, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

TEST(LineOpen, ReportsWhatCannotBeOpened) {
  LineSetting s;
  std::string why;
  ASSERT_TRUE(ParseLineSetting("tty:/nonexistent/ttyX", &s, &why));
  EXPECT_EQ(Line::Open(s, &why), nullptr);
  EXPECT_NE(why.find("/nonexistent/ttyX"), std::string::npos);
  ASSERT_TRUE(ParseLineSetting("fd:987", &s, &why));
  EXPECT_EQ(Line::Open(s, &why), nullptr);
  EXPECT_NE(why.find("987"), std::string::npos);
  // /dev/null can be opened but is not a terminal, so opening alone is not enough for a tty line.
  ASSERT_TRUE(ParseLineSetting("tty:/dev/null", &s, &why));
  EXPECT_EQ(Line::Open(s, &why), nullptr);
}

TEST(LineOverSocket, TelnetDoublesIacAndFoldsKeys) {
  SocketPair pair;
  auto line = Line::FromFd(pair.door, true, false, true);
  line->Send(0xFF);
  line->Send('A');
  line->Flush();
  // The literal is split because a hex escape takes every hex digit that follows, and the A would
  // become part of it.
  EXPECT_EQ(pair.Receive(), kTelnetOffer +
                                "\xFF\xFF"
                                "A");

  // These eight bytes end on the second CR. It must count as the fourth key at once, without
  // waiting to see whether an LF or NUL follows.
  pair.Send(std::string("\xFF\xFD\x01x\r\0y\r\n", 8));
  ASSERT_TRUE(Eventually([&] {
    line->Pump();
    return line->InputCount() == 4;
  }));
  EXPECT_EQ(line->PeekByte(), 'x');
  std::string keys;
  // ReadByte returns a negative value once the input is empty, which ends the loop.
  for (int b; (b = line->ReadByte()) >= 0;) keys.push_back(static_cast<char>(b));
  EXPECT_EQ(keys, "x\ry\r");
}

TEST(LineOverSocket, Utf8WithTelnet) {
  SocketPair pair;
  auto line = Line::FromFd(pair.door, true, true, true);
  line->Send(0xC4);
  line->Flush();
  EXPECT_EQ(pair.Receive(), kTelnetOffer + "\xE2\x94\x80");
  // Two bytes on the wire make one key, so the count to wait for is 1.
  pair.Send("\xC3\xA9");
  ASSERT_TRUE(Eventually([&] {
    line->Pump();
    return line->InputCount() == 1;
  }));
  EXPECT_EQ(line->ReadByte(), 0x82);
}

TEST(LineOverSocket, QueuesOutputUntilFlushOrFullBlock) {
  SocketPair pair;
  auto line = Line::FromFd(pair.door, false, false, true);
  line->Send('a');
  EXPECT_TRUE(line->OutputPending());
  EXPECT_EQ(pair.Receive(50), "");
  line->Flush();
  EXPECT_EQ(pair.Receive(), "a");
  // A socket's block is the stream one: larger writes than a terminal's.
  ASSERT_EQ(line->OutputBlock(), Line::kStreamBlock);
  for (size_t i = 0; i < line->OutputBlock(); ++i) line->Send('b');
  EXPECT_FALSE(line->OutputPending());
  EXPECT_EQ(pair.Receive().size(), line->OutputBlock());
}

// A text handed over at once reaches the peer as the same bytes sent one by
// one would: plain, telnet with and without a 255 in it, UTF-8; in pieces
// that start blocks, cross them and wrap the ring.
TEST(LineOverSocket, BytesAtOnceAreTheBytesOneByOne) {
  std::string plain, with_iac, high;
  for (int i = 0; i < 40000; ++i) {
    plain += static_cast<char>('a' + i % 26);
    with_iac += static_cast<char>(i % 997 == 0 ? 0xFF : 'A' + i % 26);
    high += static_cast<char>(i % 5 == 0 ? 0xB0 + i % 40 : '0' + i % 10);
  }
  high += "\x1B[2J";  // UTF-8 lines home the cursor after a clear screen
  struct Case {
    const char* name;
    bool telnet, utf8;
    const std::string* text;
  } cases[] = {{"plain", false, false, &plain},
               {"plain, high bytes", false, false, &high},
               {"telnet", true, false, &plain},
               {"telnet, a 255", true, false, &with_iac},
               {"telnet, high bytes", true, false, &high},
               {"UTF-8", false, true, &high},
               {"telnet and UTF-8", true, true, &with_iac}};
  const size_t pieces[] = {1, 7, 255, 5000, 33000, 1, 254};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketPair at_once, one_by_one;
    auto a = Line::FromFd(at_once.door, c.telnet, c.utf8, true);
    auto b = Line::FromFd(one_by_one.door, c.telnet, c.utf8, true);
    size_t at = 0;
    for (size_t i = 0; at < c.text->size(); ++i) {
      const size_t n = std::min(pieces[i % std::size(pieces)], c.text->size() - at);
      a->SendBytes(c.text->data() + at, n);
      at += n;
    }
    for (const char ch : *c.text) b->Send(static_cast<uint8_t>(ch));
    a->Flush();
    b->Flush();
    const std::string got = at_once.Receive(), want = one_by_one.Receive();
    EXPECT_GT(want.size(), c.text->size() - 1);
    EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size();
  }
}

TEST(LineOverSocket, EndOfFileIsLostCarrierAndSendsStillReturn) {
  SocketPair pair;
  auto line = Line::FromFd(pair.door, false, false, true);
  EXPECT_TRUE(line->Carrier());
  pair.CloseCaller();
  ASSERT_TRUE(Eventually([&] {
    line->Pump();
    return !line->Carrier();
  }));
  EXPECT_EQ(line->PollFd(), -1);
  // No SIGPIPE, no wait: a lost line drops what it is given.
  for (int i = 0; i < 10000; ++i) line->Send('x');
  line->Flush();
  EXPECT_FALSE(line->OutputPending());
}

TEST(LineOverSocket, WriteToVanishedPeerIsLostCarrierNotSignal) {
  SocketPair pair;
  auto line = Line::FromFd(pair.door, false, false, true);
  pair.CloseCaller();
  // Not pumped, so the line learns it only from the failed write.
  line->Send('x');
  line->Flush();
  line->Send('y');
  line->Flush();
  EXPECT_FALSE(line->Carrier());
  // signal returns the previous disposition, so this shows that SIGPIPE was no longer at its
  // default. It also leaves the signal ignored for the rest of the process.
  EXPECT_NE(std::signal(SIGPIPE, SIG_IGN), SIG_DFL);
}

TEST(LineOverSocket, LoweringDtrEndsTheConnection) {
  SocketPair pair;
  auto line = Line::FromFd(pair.door, false, false, true);
  line->Send('z');
  line->SetDtr(false);
  EXPECT_EQ(pair.Receive(), "z");  // queued output went out before the hang-up
  EXPECT_TRUE(pair.PeerClosed());
  EXPECT_FALSE(line->Carrier());
  // Raising DTR again does not bring an ended connection back.
  line->SetDtr(true);
  EXPECT_FALSE(line->Carrier());
}

TEST(LineOverSocket, FloodIsCappedNotHoarded) {
  SocketPair pair;
  auto line = Line::FromFd(pair.door, false, false, true);
  std::thread flood([&] { pair.Send(std::string(200000, 'f')); });
  // No key is taken out in this test, so the count can only climb to the limit and must then stay
  // there.
  for (int i = 0; i < 2000 && line->InputCount() < Line::kInputLimit; ++i) {
    line->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Keep draining so the writer finishes.
  ASSERT_TRUE(Eventually([&] {
    line->Pump();
    return line->InputCount() >= Line::kInputLimit;
  }));
  // From here until drain is joined only that thread touches the line; the flood thread uses just
  // the caller's end.
  std::thread drain([&] {
    for (int i = 0; i < 500; ++i) line->Pump();
  });
  flood.join();
  drain.join();
  line->Pump();
  EXPECT_LE(line->InputCount(), Line::kInputLimit);
  EXPECT_TRUE(line->Carrier());
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Write calls this thread has made so far.
long WriteCalls() {
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// A blocking pipe or terminal as the line: a block goes out in as few writes
// as the kernel takes it in, the board's descriptor stays blocking, and a
// reader that goes is a lost line.
TEST(LineOverPipeOrTerminal, WritesWhatTheKernelTakesAtOnce) {
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    int read_end = -1, write_end = -1;
    if (terminal) {
      read_end = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_GE(read_end, 0);
      ASSERT_EQ(grantpt(read_end), 0);
      ASSERT_EQ(unlockpt(read_end), 0);
      write_end = open(ptsname(read_end), O_RDWR | O_NOCTTY);
    } else {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      read_end = fds[0];
      write_end = fds[1];
    }
    ASSERT_GE(write_end, 0);
    auto line = Line::FromFd(write_end, false, false, true);
    // A terminal keeps the small block; a pipe is written as a socket is.
    EXPECT_EQ(line->OutputBlock(), terminal ? Line::kOutputBlock : Line::kStreamBlock);
    const std::string block = Pattern(Line::kOutputBlock - 100);
    for (const char c : block) line->Send(static_cast<uint8_t>(c));
    ASSERT_NE(WriteCalls(), -1);
    const long before = WriteCalls();
    line->Flush();
    EXPECT_LE(WriteCalls() - before, 2);
    EXPECT_EQ(fcntl(write_end, F_GETFL) & O_NONBLOCK, 0);
    std::string got;
    char buf[8192];
    while (got.size() < block.size()) {
      pollfd p{read_end, POLLIN, 0};
      ASSERT_GT(poll(&p, 1, 2000), 0);
      const ssize_t n = read(read_end, buf, sizeof buf);
      ASSERT_GT(n, 0);
      got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_TRUE(got == block);
    EXPECT_TRUE(line->Carrier());
    close(read_end);
    line->Send('x');
    line->Flush();
    line->Send('y');
    line->Flush();
    EXPECT_FALSE(line->Carrier());
  }
}

// More than the pipe holds, to a reader that takes a little at a time: every
// byte arrives once and in order.
TEST(LineOverPipeOrTerminal, FullPipeTakesTheRestAsTheReaderReads) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto line = Line::FromFd(fds[1], false, false, true);
  const std::string text = Pattern(300000);
  std::string got;
  std::thread reader([&] {
    char buf[1000];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  });
  for (const char c : text) line->Send(static_cast<uint8_t>(c));
  line->Flush();
  EXPECT_TRUE(line->Carrier());
  line.reset();  // closes the write end: the reader sees the end
  reader.join();
  close(fds[0]);
  EXPECT_TRUE(got == text);
}

}  // namespace
}  // namespace orv
