// The board tool's readers fed any text: a board source built into a folder
// of our own, a DOOR32.SYS and a screen dump. Each gives a result or a
// reason, never a crash, and a refused input comes with a message.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/orvboard/commands.h"
#include "tools/orvboard/door32_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::Input in(data, size);
  const uint8_t which = in.Byte();
  const std::string text = in.Rest();
  std::string errors;
  switch (which % 3) {
    case 0: {
      const bool built =
          orv::board::BuildBoard(text, "fuzz.txt", orv::fuzz::BoardDir() + "/board", &errors);
      FUZZ_CHECK(built || !errors.empty());
      orv::fuzz::ClearBoardDir();
      break;
    }
    case 1: {
      orv::board::Door32 door;
      const bool parsed = orv::board::ParseDoor32(text, &door, &errors);
      FUZZ_CHECK(parsed || !errors.empty());
      break;
    }
    default: {
      std::string svg;
      const bool drawn = orv::board::ScreenDumpToSvg(text, &svg, &errors);
      FUZZ_CHECK(drawn ? svg.find("<svg") != std::string::npos : !errors.empty());
      break;
    }
  }
  return 0;
}
