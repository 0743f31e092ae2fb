#include "host/shared/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "base/pc_keys.h"

namespace {

// The PC's key values, as GetKey returns them, for `keys`: an extended key
// is a 0 and its scan code.
void AppendPcValues(const int* keys, int n, std::vector<int>& values) {
  for (int i = 0; i < n; ++i) {
    if (keys[i] >= pc_key::kExtended) {
      values.push_back(0);
      values.push_back(keys[i] - pc_key::kExtended);
    } else {
      values.push_back(keys[i]);
    }
  }
}

// Key values for a burst of input bytes, then for the quiet after it.
std::vector<int> Decode(const std::string& bytes, bool then_quiet = true) {
  KeyDecoder decoder;
  std::vector<int> values;
  int out[kMaxKeysPerByte];
  for (char byte : bytes) {
    const int n = FeedKeyByte(decoder, static_cast<uint8_t>(byte), out);
    AppendPcValues(out, n, values);
  }
  if (then_quiet) {
    const int n = FlushKeyDecoder(decoder, out);
    AppendPcValues(out, n, values);
    EXPECT_FALSE(KeyDecoderPending(decoder));
  }
  return values;
}

TEST(KeyDecoderTest, Sequences) {
  const struct {
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"a", {'a'}},
      {"\r", {13}},
      {"\x03", {3}},
      {"\x7f", {8}},
      {std::string(1, '\0'), {0, 3}},
      {"\x1b[A", {0, 72}},
      {"\x1b[B", {0, 80}},
      {"\x1b[C", {0, 77}},
      {"\x1b[D", {0, 75}},
      {"\x1bOA", {0, 72}},
      {"\x1bOD", {0, 75}},
      {"\x1b[H", {0, 71}},
      {"\x1b[F", {0, 79}},
      {"\x1bOH", {0, 71}},
      {"\x1bOF", {0, 79}},
      {"\x1b[1~", {0, 71}},
      {"\x1b[2~", {0, 82}},
      {"\x1b[3~", {0, 83}},
      {"\x1b[4~", {0, 79}},
      {"\x1b[5~", {0, 73}},
      {"\x1b[6~", {0, 81}},
      {"\x1b[7~", {0, 71}},
      {"\x1b[8~", {0, 79}},
      {"\x1bOP", {0, 59}},
      {"\x1bOS", {0, 62}},
      {"\x1b[11~", {0, 59}},
      {"\x1b[15~", {0, 63}},
      {"\x1b[17~", {0, 64}},
      {"\x1b[21~", {0, 68}},
      {"\x1b[23~", {0, 133}},
      {"\x1b[24~", {0, 134}},
      {"\x1b[[A", {0, 59}},
      {"\x1b[[E", {0, 63}},
      {"\x1b[Z", {0, 15}},
      // Modifiers are dropped: the plain key.
      {"\x1b[1;5A", {0, 72}},
      {"\x1b[3;2~", {0, 83}},
      {"\x1b[1;2P", {0, 59}},
      // Unknown sequences vanish whole, the next key intact.
      {"\x1b[99~x", {'x'}},
      {"\x1b[16~x", {'x'}},
      {"\x1b[<0;10;5Mx", {'x'}},
      {"\x1b[?1;2cx", {'x'}},
      {"\x1bOzx", {'x'}},
      {"\x1b[[Zx", {'x'}},
      {"\x1b[" + std::string(40, '1') + "~x", {'x'}},
      {"\x1b[4444444444~x", {'x'}},
      // Esc with a letter, digit, - or = in one burst is Alt and that key.
      {"\x1bx", {0, 45}},
      {"\x1bQ", {0, 16}},
      {"\x1b"
       "a",
       {0, 30}},
      {"\x1b"
       "1",
       {0, 120}},
      {"\x1b"
       "0",
       {0, 129}},
      {"\x1b=", {0, 131}},
      // An Esc before any other byte that starts no sequence is a key of
      // its own.
      {"\x1b!", {27, '!'}},
      {"\x1b\r", {27, 13}},
      {"\x1b\x1b[A", {27, 0, 72}},
      {std::string("\x1b\0", 2), {27, 0, 3}},
      // A control byte breaks a sequence off and counts alone.
      {"\x1b[1\r", {13}},
      // Typed UTF-8 becomes the PC's byte when the set has the character.
      {"\xc3\xa9", {130}},
      {"\xc2\xa0", {255}},  // the non-breaking blank
      {"\xe2\x96\x88", {219}},
      {"\xe2\x82\xac", {}},
      {"\xc3x", {'x'}},
      {"\x80x", {'x'}},
      // Overlong forms are no characters; they must not make a lone 0.
      {"\xe0\x80\x80x", {'x'}},
      {"\xf0\x80\x80\x81x", {'x'}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

// Esc and a letter or digit in one burst is Alt and that key: the PC's scan
// code of the key, whatever the letter's case.
TEST(KeyDecoderTest, EveryAltLetterAndDigit) {
  const struct {
    char key;
    int scan;
  } cases[] = {
      {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},
      {'u', 22},  {'i', 23},  {'o', 24},  {'p', 25},  {'a', 30},  {'s', 31},
      {'d', 32},  {'f', 33},  {'g', 34},  {'h', 35},  {'j', 36},  {'k', 37},
      {'l', 38},  {'z', 44},  {'x', 45},  {'c', 46},  {'v', 47},  {'b', 48},
      {'n', 49},  {'m', 50},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123},
      {'5', 124}, {'6', 125}, {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129},
  };
  static_assert(std::size(cases) == 26 + 10);
  for (const auto& c : cases) {
    const std::string keys[] = {
        {'\x1b', c.key}, {'\x1b', static_cast<char>(std::toupper(c.key))}};
    for (const std::string& bytes : keys) {
      EXPECT_EQ(Decode(bytes), (std::vector<int>{0, c.scan}))
          << testing::PrintToString(bytes);
    }
  }
}

TEST(KeyDecoderTest, KeypadAndRxvtKeys) {
  const struct {
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      // The keypad in application mode types its characters.
      {"\x1bOM", {13}},
      {"\x1bOj", {'*'}},
      {"\x1bOk", {'+'}},
      {"\x1bOl", {','}},
      {"\x1bOm", {'-'}},
      {"\x1bOn", {'.'}},
      {"\x1bOo", {'/'}},
      {"\x1bOp", {'0'}},
      {"\x1bOt", {'4'}},
      {"\x1bOy", {'9'}},
      {"\x1bOMx", {13, 'x'}},
      // Only SS3 is the keypad: CSI with these finals is no key.
      {"\x1b[Mx", {'x'}},
      {"\x1b[jx", {'x'}},
      // rxvt's Shift, Ctrl and Ctrl-Shift keys end at $, ^ and @.
      {"\x1b[2$", {0, 82}},
      {"\x1b[3$x", {0, 83, 'x'}},
      {"\x1b[11^", {0, 59}},
      {"\x1b[5^x", {0, 73, 'x'}},
      {"\x1b[3@x", {0, 83, 'x'}},
      {"\x1b[99$x", {'x'}},
      // The Linux console's function keys take only a final byte; anything
      // else is no key and the next key survives.
      {"\x1b[[Fx", {'x'}},
      {"\x1b[[\x1b[A", {0, 72}},
      {"\x1b[[\r", {13}},
      {"\x1bO\x1bOy", {'9'}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoderTest, LoneEscWaitsForTheQuiet) {
  EXPECT_EQ(Decode("\x1b", false), std::vector<int>{});
  EXPECT_EQ(Decode("\x1b", true), std::vector<int>{27});
  // An unfinished sequence is no key at all.
  EXPECT_EQ(Decode("\x1b[", true), std::vector<int>{});
  EXPECT_EQ(Decode("\x1b[1;5", true), std::vector<int>{});
}

TEST(KeyDecoderTest, HeldBytesSurviveBetweenFeeds) {
  KeyDecoder decoder;
  int out[kMaxKeysPerByte];
  EXPECT_EQ(FeedKeyByte(decoder, 27, out), 0);
  EXPECT_TRUE(KeyDecoderPending(decoder));
  EXPECT_EQ(FeedKeyByte(decoder, '[', out), 0);
  EXPECT_EQ(FeedKeyByte(decoder, 'B', out), 1);
  EXPECT_EQ(out[0], pc_key::Extended(80));
  EXPECT_FALSE(KeyDecoderPending(decoder));
}

// Every function key in each of the forms terminals send it.
TEST(KeyDecoderTest, EveryFunctionKey) {
  const struct {
    int scan;
    std::vector<std::string> forms;
  } cases[] = {
      {59, {"\x1bOP", "\x1b[P", "\x1b[11~", "\x1b[[A", "\x1b[1;2P"}},
      {60, {"\x1bOQ", "\x1b[Q", "\x1b[12~", "\x1b[[B"}},
      {61, {"\x1bOR", "\x1b[R", "\x1b[13~", "\x1b[[C"}},
      {62, {"\x1bOS", "\x1b[S", "\x1b[14~", "\x1b[[D"}},
      {63, {"\x1b[15~", "\x1b[[E"}},
      {64, {"\x1b[17~"}},
      {65, {"\x1b[18~", "\x1b[18;5~"}},
      {66, {"\x1b[19~", "\x1b[19^"}},
      {67, {"\x1b[20~"}},
      {68, {"\x1b[21~"}},
      {133, {"\x1b[23~"}},
      {134, {"\x1b[24~", "\x1b[24$"}},
  };
  for (const auto& c : cases) {
    for (const std::string& bytes : c.forms) {
      EXPECT_EQ(Decode(bytes), (std::vector<int>{0, c.scan}))
          << testing::PrintToString(bytes);
    }
  }
}

// Input bytes from a script; once it is used up the input has ended.
class ScriptedBytes final : public KeyBytes {
 public:
  // NOLINTNEXTLINE: a braced script reads as the bytes
  ScriptedBytes(std::initializer_list<int> script) : bytes_(script) {}
  int ReadByte(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (bytes_.empty()) {
      // A reader that took the end for a byte would wait on for ever.
      if (++reads_past_end_ > 4) {
        ADD_FAILURE() << "read on past the end";
        return kInterrupted;
      }
      return kEnded;
    }
    const int next = bytes_.front();
    bytes_.pop_front();
    return next;
  }
  std::vector<int> timeouts;

 private:
  std::deque<int> bytes_;
  int reads_past_end_ = 0;
};

// The keys NextKey hands out until it gives no key.
std::vector<int> KeysOf(ScriptedBytes& bytes, KeyInput& input) {
  std::vector<int> keys;
  for (int key; (key = NextKey(input, bytes)) != pc_key::kNoKey;) {
    keys.push_back(key);
  }
  return keys;
}

TEST(NextKeyTest, AHeldEscWaitsForTheQuietAndNothingElseDoes) {
  using pc_key::Extended;
  constexpr int kQuiet = KeyBytes::kQuiet;
  ScriptedBytes bytes = {27, kQuiet, 27,  'O', kQuiet, 'x',
                         27, '[',    'A', 27,  'O',    'S'};
  KeyInput input;
  EXPECT_EQ(
      KeysOf(bytes, input),
      (std::vector<int>{27, Extended(24), 'x', Extended(72), Extended(62)}))
      << "a lone Esc, Alt and O, x, Up, F4";
  constexpr int kForever = -1;
  EXPECT_EQ(bytes.timeouts,
            (std::vector<int>{kForever, kQuietMs, kForever, kQuietMs, kQuietMs,
                              kForever, kForever, kQuietMs, kQuietMs, kForever,
                              kQuietMs, kQuietMs, kForever}));
  EXPECT_EQ(kQuietMs, 100);
}

// Ctrl-Space types a 0, which is a key and no sign of the quiet.
TEST(NextKeyTest, AZeroByteIsCtrlAtWhateverFollows) {
  using pc_key::Extended;
  ScriptedBytes bytes = {0, 27, '[', 'C', '\r', 27, 0, 0};
  KeyInput input;
  EXPECT_EQ(KeysOf(bytes, input),
            (std::vector<int>{Extended(3), Extended(77), 13, 27, Extended(3),
                              Extended(3)}));
}

TEST(NextKeyTest, TheEndOfInputEndsTheKeys) {
  // An Esc typed last is still a key; a cut sequence is none.
  ScriptedBytes esc_last = {'b', 27};
  KeyInput input;
  EXPECT_EQ(KeysOf(esc_last, input), (std::vector<int>{'b', 27}));
  EXPECT_EQ(NextKey(input, esc_last), pc_key::kNoKey) << "and stays ended";
  ScriptedBytes cut = {'c', 27, '['};
  input = {};
  EXPECT_EQ(KeysOf(cut, input), std::vector<int>{'c'});
}

TEST(NextKeyTest, AnInterruptedWaitGivesNoKeyAndTheNextGoesOn) {
  ScriptedBytes bytes = {KeyBytes::kInterrupted, 'a', 27, '[',
                         KeyBytes::kInterrupted, 'B'};
  KeyInput input;
  EXPECT_EQ(NextKey(input, bytes), pc_key::kNoKey);
  EXPECT_EQ(NextKey(input, bytes), 'a');
  EXPECT_EQ(NextKey(input, bytes), pc_key::kNoKey);
  EXPECT_EQ(NextKey(input, bytes), pc_key::Extended(80)) << "held bytes kept";
}

// Two keys from one byte: the second waits for the next call.
TEST(NextKeyTest, KeysOfOneByteComeOneACall) {
  ScriptedBytes bytes = {27, '!'};
  KeyInput input;
  EXPECT_EQ(NextKey(input, bytes), 27);
  EXPECT_EQ(NextKey(input, bytes), '!');
  EXPECT_EQ(bytes.timeouts.size(), 2u);
}

}  // namespace
