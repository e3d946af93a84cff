// The kit with a caller on a socket pair behind COM1 (the FOSSIL path) and
// the sysop's keys injected locally, for the door API's input functions.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/comm/com_port.h"
#include "orvane/door/input.h"
#include "orvane/door/key_reader.h"
#include "orvane/platform/line/line_backend.h"
#include "orvane/platform/line/lines.h"
#include "tests/comm/comm_fixture.h"
#include "tests/console/console_fixture.h"
#include "tests/support/process_runner.h"
#include "orvane/doorkit/comm/testing.h"
#include "orvane/platform/line/testing.h"
#include "orvane/door/testing.h"

namespace orv::test {

// An extended key as the keyboard gives it: 0, then the scan code.
inline std::string Ext(uint8_t scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

inline Key Named(Key::Code code, bool from_sysop = false) {
  Key key;
  key.code = code;
  key.from_sysop = from_sysop;
  return key;
}

inline Key Char(char c, bool from_sysop = false) {
  Key key;
  key.ch = c;
  key.from_sysop = from_sysop;
  return key;
}

inline std::string Describe(const Key& key) {
  std::string s = KeyName(key.code);
  if (key.IsChar()) s += "(" + std::to_string(static_cast<uint8_t>(key.ch)) + ")";
  if (key.from_sysop) s += " sysop";
  return s;
}

class ApiInputTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    api::ResetKeyReaderForTests();
    DoorWindow();
    Config().SetHomePath(Text(dir_.Path()));
    Config().SetLogPath(Text(dir_.Path()));
    Config().SetSystemPath(Text(dir_.Path()));
    Config().SetLanguagePath(1, Text(dir_.Path()));
    Drop().SetLanguageNumber(1);
    Drop().SetUserName("JOE CALLER");
    Drop().SetPageLength(24);
    Drop().SetLocalSession(false);
    Session().PagePause = true;

    LinesResetForTests();
    for (int p = 1; p <= kLinePorts; ++p) LinesSetForTests(p, nullptr);
    LinesSetForTests(1, Line::FromFd(caller_.door, false, false, true));
    Config().SetBaudRate(38400);
    Config().SetCommType(1);
    Config().SetPortNumber(1);
    Config().SetDataBits(8);
    Config().SetParity('N');
    Config().SetStopBits(1);
    ComResetForTests();
    ComOpen();
    caller_.Receive(50);  // whatever opening the line sent
  }

  void TearDown() override {
    api::ResetKeyReaderForTests();
    ComResetForTests();
    LinesResetForTests();
    ConsoleTest::TearDown();
  }

  // What the caller received since the last look.
  std::string Received() {
    LinesFlushAll();
    return caller_.Receive(100);
  }

  SocketPair caller_;
  TempDir dir_;
};

}  // namespace orv::test
