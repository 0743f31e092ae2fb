// The key decoder on any byte stream, with the input going quiet wherever
// the first byte of the input stands again: what it gives is always whole
// keys (an extended key's 0 with its code) and an idle decoder passes an
// ASCII key straight through.

#include <cstdint>

#include "fuzz_check.h"
#include "host/key_decoder.h"

namespace {

void CheckKeys(const uint8_t* keys, int count) {
  FUZZ_CHECK(count >= 0 && count <= kMaxKeyValues);
  for (int i = 0; i < count; ++i) {
    if (keys[i] != 0) continue;
    FUZZ_CHECK(i + 1 < count);  // never half an extended key
    FUZZ_CHECK(keys[i + 1] != 0);
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t quiet = data[0];
  KeyDecoder decoder;
  for (size_t i = 1; i < size; ++i) {
    uint8_t keys[kMaxKeyValues];
    const bool idle = !KeyDecoderPending(decoder);
    const uint8_t byte = data[i];
    if (byte == quiet) {
      const bool lone_esc = decoder.count == 1 && decoder.pending[0] == 27;
      const bool alt_o = decoder.count == 2 && decoder.pending[0] == 27 &&
                         decoder.pending[1] == 'O';
      const int count = FlushKeyDecoder(decoder, keys);
      CheckKeys(keys, count);
      FUZZ_CHECK(count == (lone_esc ? 1 : alt_o ? 2 : 0));
      if (lone_esc) FUZZ_CHECK(keys[0] == 27);
    } else {
      const int count = FeedKeyByte(decoder, byte, keys);
      CheckKeys(keys, count);
      if (idle && byte >= 1 && byte <= 126 && byte != 27) {
        FUZZ_CHECK(count == 1 && keys[0] == byte);
      }
    }
    FUZZ_CHECK(decoder.count >= 0 &&
               decoder.count <= static_cast<int>(sizeof decoder.pending));
  }
  return 0;
}
