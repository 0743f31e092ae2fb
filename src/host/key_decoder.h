#ifndef NATALBOX_HOST_KEY_DECODER_H_
#define NATALBOX_HOST_KEY_DECODER_H_

#include <cstdint>

// Turns terminal input bytes into PC key values: a character, or 0 followed
// by the key's scan code. Pure, so that every sequence can be tested.
struct KeyDecoder {
  uint8_t pending[16];
  int count = 0;
};

constexpr int kMaxKeyValues = 16;

// Takes one input byte; writes the key values it completes to `out` and
// returns how many. Bytes of an unfinished sequence are held.
int FeedKeyByte(KeyDecoder& decoder, uint8_t byte, uint8_t* out);
// The input went quiet: what the held bytes mean on their own (a lone Esc).
int FlushKeyDecoder(KeyDecoder& decoder, uint8_t* out);
inline bool KeyDecoderPending(const KeyDecoder& decoder) {
  return decoder.count > 0;
}

#endif  // NATALBOX_HOST_KEY_DECODER_H_
