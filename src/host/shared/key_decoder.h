#ifndef NATALBOX_HOST_SHARED_KEY_DECODER_H_
#define NATALBOX_HOST_SHARED_KEY_DECODER_H_

#include <cstdint>

// Turns terminal input bytes into keys as the console host hands them
// (pc_keys.h): a character's byte, or an extended key with its PC scan
// code. Pure, so that every sequence and every quiet can be tested.
struct KeyDecoder {
  uint8_t pending[16];
  int count = 0;
};

// The most keys one byte completes: an Esc that starts nothing, and the
// key the byte is.
constexpr int kMaxKeysPerByte = 2;

// Takes one input byte; writes the keys it completes to `out` and returns
// how many. Bytes of an unfinished sequence are held.
int FeedKeyByte(KeyDecoder& decoder, uint8_t byte, int* out);
// The input went quiet: what the held bytes mean on their own (a lone Esc).
int FlushKeyDecoder(KeyDecoder& decoder, int* out);
inline bool KeyDecoderPending(const KeyDecoder& decoder) {
  return decoder.count > 0;
}

// Where the terminal's input bytes come from: the terminal in the program,
// a script in the tests.
class KeyBytes {
 public:
  static constexpr int kQuiet = -1;        // none came in the time asked
  static constexpr int kEnded = -2;        // none will ever come
  static constexpr int kInterrupted = -3;  // the break key cut the wait short

  virtual ~KeyBytes() = default;
  // One byte, or one of the above; a negative `timeout_ms` waits for ever.
  virtual int ReadByte(int timeout_ms) = 0;
};

// Keys decoded and not yet handed out, and the bytes of one unfinished.
struct KeyInput {
  KeyDecoder decoder;
  int keys[kMaxKeysPerByte] = {};
  int count = 0;
  int next = 0;
};

// A held Esc is a key of its own once the input has been quiet this long.
constexpr int kQuietMs = 100;

// The next key read from `bytes`, or pc_key::kNoKey when the wait was
// interrupted or the input ended with no key left in it.
int NextKey(KeyInput& input, KeyBytes& bytes);

#endif  // NATALBOX_HOST_SHARED_KEY_DECODER_H_
