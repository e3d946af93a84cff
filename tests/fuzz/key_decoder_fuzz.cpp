// The terminal key decoder fed any bytes, cut anywhere and flushed at any
// point: every key it gives is a character or 0 and a scan code, the cuts do
// not change the keys, and after a flush nothing is held and plain keys pass.
#include <string>

#include "orvane/platform/console/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A key string is ordinary keys (never 0) and pairs of 0 and a scan code.
void CheckKeys(const std::string& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '\0') continue;
    FUZZ_CHECK(i + 1 < keys.size());
    FUZZ_CHECK(keys[i + 1] != '\0');
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::Input in(data, size);
  const bool f11_is_shift_f1 = (in.Byte() & 1) != 0;
  const size_t cut = in.Byte();
  const std::string bytes = in.Rest();

  // Whole, byte by byte, and in two pieces: the same keys.
  orv::KeyDecoder whole(f11_is_shift_f1);
  std::string keys_whole;
  whole.Feed(bytes, &keys_whole);
  whole.Flush(&keys_whole);
  FUZZ_CHECK(!whole.Pending());
  CheckKeys(keys_whole);

  orv::KeyDecoder single(f11_is_shift_f1);
  std::string keys_single;
  for (char c : bytes) single.Feed(static_cast<uint8_t>(c), &keys_single);
  single.Flush(&keys_single);
  FUZZ_CHECK(keys_single == keys_whole);

  orv::KeyDecoder split(f11_is_shift_f1);
  std::string keys_split;
  const size_t at = cut < bytes.size() ? cut : bytes.size();
  split.Feed(std::string_view(bytes).substr(0, at), &keys_split);
  split.Feed(std::string_view(bytes).substr(at), &keys_split);
  split.Flush(&keys_split);
  FUZZ_CHECK(keys_split == keys_whole);

  // A flush mid-stream: whatever was held is given or dropped, then plain
  // keys come through as they are.
  orv::KeyDecoder flushed(f11_is_shift_f1);
  std::string keys;
  flushed.Feed(std::string_view(bytes).substr(0, at), &keys);
  flushed.Flush(&keys);
  FUZZ_CHECK(!flushed.Pending());
  CheckKeys(keys);
  keys.clear();
  flushed.Feed("ab1", &keys);
  FUZZ_CHECK(keys == "ab1");
  FUZZ_CHECK(!flushed.Pending());
  return 0;
}
