// The line filters fed any bytes: telnet from the client never stays deaf (a
// run of plain bytes after any noise gets through, then data sent as a
// client sends it comes out as it went in), and UTF-8 decoding never holds
// more than one unfinished character.
#include <string>

#include "orvane/platform/line/line_codec.h"
#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/cp437.h"

namespace {

// What a telnet client sends for data bytes: IAC doubled, CR as CR NUL.
std::string TelnetClientBytes(const std::string& data) {
  std::string out;
  for (char c : data) {
    orv::TelnetEncode(static_cast<uint8_t>(c), &out);
    if (c == '\r') out.push_back('\0');
  }
  return out;
}

void CheckTelnet(orv::fuzz::Input& in) {
  const std::string noise = in.Piece();
  const std::string data = in.Piece();
  orv::TelnetDecoder decoder;
  std::string out;
  for (char c : noise) decoder.Feed(static_cast<uint8_t>(c), &out);
  FUZZ_CHECK(out.size() <= noise.size());
  // Enough plain bytes to end any option talk or bounded subnegotiation.
  const std::string filler(200, 'x');
  out.clear();
  for (char c : filler) decoder.Feed(static_cast<uint8_t>(c), &out);
  FUZZ_CHECK(out.size() >= 100);
  out.clear();
  for (char c : TelnetClientBytes(data)) decoder.Feed(static_cast<uint8_t>(c), &out);
  FUZZ_CHECK(out == data);

  // Any bytes sent as a client sends data come out as they went in.
  orv::TelnetDecoder fresh;
  std::string received;
  for (char c : TelnetClientBytes(noise)) fresh.Feed(static_cast<uint8_t>(c), &received);
  FUZZ_CHECK(received == noise);
}

void CheckUtf8(const std::string& bytes) {
  orv::Utf8Decoder decoder;
  std::string out;
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), &out);
  // Each byte gives at most one character, plus one for a cut sequence.
  FUZZ_CHECK(out.size() <= bytes.size());
  // A plain ASCII byte ends any unfinished sequence as one "?".
  std::string tail;
  decoder.Feed('A', &tail);
  FUZZ_CHECK(tail == "A" || tail == "?A");

  // The door's CP437 as UTF-8 decodes back to the same bytes.
  std::string encoded;
  for (char c : bytes) orv::Utf8Encode(static_cast<uint8_t>(c), &encoded);
  orv::Utf8Decoder back;
  std::string decoded;
  for (char c : encoded) back.Feed(static_cast<uint8_t>(c), &decoded);
  FUZZ_CHECK(decoded == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::Input in(data, size);
  const std::string copy(reinterpret_cast<const char*>(data), size);
  CheckTelnet(in);
  CheckUtf8(copy);
  return 0;
}
