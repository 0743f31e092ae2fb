// The key decoder on any byte stream, with the input going quiet wherever
// the first byte of the input stands again: what it gives is always keys
// (a character, or an extended key with a scan code) and an idle decoder
// passes an ASCII key straight through.

#include <cstdint>

#include "base/pc_keys.h"
#include "fuzz_check.h"
#include "host/shared/key_decoder.h"

namespace {

void CheckKeys(const int* keys, int count) {
  FUZZ_CHECK(count >= 0 && count <= kMaxKeysPerByte);
  for (int i = 0; i < count; ++i) {
    const int key = keys[i];
    FUZZ_CHECK((key >= 0 && key <= 255) ||
               (key > pc_key::kExtended && key <= pc_key::Extended(255)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t quiet = data[0];
  KeyDecoder decoder;
  for (size_t i = 1; i < size; ++i) {
    int keys[kMaxKeysPerByte];
    const bool idle = !KeyDecoderPending(decoder);
    const uint8_t byte = data[i];
    if (byte == quiet) {
      const bool lone_esc = decoder.count == 1 && decoder.pending[0] == 27;
      const bool alt_o = decoder.count == 2 && decoder.pending[0] == 27 &&
                         decoder.pending[1] == 'O';
      const int count = FlushKeyDecoder(decoder, keys);
      CheckKeys(keys, count);
      FUZZ_CHECK(count == (lone_esc || alt_o ? 1 : 0));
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
