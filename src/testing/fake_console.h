#ifndef NATALBOX_TESTING_FAKE_CONSOLE_H_
#define NATALBOX_TESTING_FAKE_CONSOLE_H_

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/pc_keys.h"
#include "host/console_host.h"
#include "support/console.h"

// The keys the tests type, by the PC's names for them.
namespace keys {
inline constexpr int kEnter = pc_key::kEnter;
inline constexpr int kEsc = pc_key::kEsc;
inline constexpr int kBackspace = pc_key::kBackspace;
inline constexpr int kTab = '\t';
inline constexpr int kRight = pc_key::Extended(pc_key::kRight);
inline constexpr int kLeft = pc_key::Extended(pc_key::kLeft);
inline constexpr int kUp = pc_key::Extended(pc_key::kUp);
inline constexpr int kDown = pc_key::Extended(pc_key::kDown);
inline constexpr int kHome = pc_key::Extended(pc_key::kHome);
inline constexpr int kEnd = pc_key::Extended(pc_key::kEnd);
inline constexpr int kPageUp = pc_key::Extended(pc_key::kPageUp);
inline constexpr int kPageDown = pc_key::Extended(pc_key::kPageDown);
inline constexpr int kIns = pc_key::Extended(pc_key::kInsert);
inline constexpr int kDel = pc_key::Extended(pc_key::kDelete);
inline constexpr int kShiftTab = pc_key::Extended(pc_key::kShiftTab);
inline constexpr int kF1 = pc_key::Extended(pc_key::kF1);
inline constexpr int kF2 = pc_key::Extended(pc_key::kF2);
inline constexpr int kF3 = pc_key::Extended(pc_key::kF3);
inline constexpr int kF4 = pc_key::Extended(pc_key::kF4);
inline constexpr int kF5 = pc_key::Extended(pc_key::kF5);
inline constexpr int kF6 = pc_key::Extended(pc_key::kF6);
inline constexpr int kF7 = pc_key::Extended(pc_key::kF7);
inline constexpr int kF8 = pc_key::Extended(pc_key::kF8);
inline constexpr int kF9 = pc_key::Extended(pc_key::kF9);
inline constexpr int kF10 = pc_key::Extended(pc_key::kF10);
inline constexpr int kF11 = pc_key::Extended(pc_key::kF11);
inline constexpr int kF12 = pc_key::Extended(pc_key::kF12);
// Ctrl-@ (Ctrl-Space on a terminal), which has no character on a PC.
inline constexpr int kCtrlAt = pc_key::Extended(3);
}  // namespace keys

// Keys to type: a text, each character a key of its own, or one key by its
// code.
struct Typed {
  Typed(std::string_view text) {  // NOLINT: a text reads as its keys
    for (char c : text) keys.push_back(static_cast<uint8_t>(c));
  }
  Typed(const char* text) : Typed(std::string_view(text)) {}  // NOLINT
  Typed(int key) : keys{key} {}                               // NOLINT
  std::vector<int> keys;
};
inline std::vector<int> Keys(std::initializer_list<Typed> parts) {
  std::vector<int> out;
  for (const Typed& part : parts) {
    out.insert(out.end(), part.keys.begin(), part.keys.end());
  }
  return out;
}

// The one console host of the tests: hands out scripted keys, shows
// nothing and records what the console asked of it. When the keys are used
// up, the end of input acts as the break key.
class FakeConsoleHost : public ConsoleHost {
 public:
  // Keys as ReadKey hands them, read in turn by every wait.
  std::deque<int> input;
  bool break_on_wait = false;  // the break key comes during each wait
  bool break_pending = false;  // pressed and not yet taken
  bool break_ignored = false;

  int shows = 0;
  int bells = 0;
  int discards = 0;
  int restores = 0;
  std::vector<int> sleeps;
  // The screen as last shown, and as the user saw it at each wait for a
  // key, in order.
  Screen shown = StartScreen();
  std::vector<Screen> waits;

  FakeConsoleHost() = default;
  explicit FakeConsoleHost(const std::vector<int>& script)
      : input(script.begin(), script.end()) {}
  // Characters, each typed as a key of its own.
  explicit FakeConsoleHost(std::string_view characters)
      : FakeConsoleHost(Keys({characters})) {}

  void PressBreak() { break_pending = !break_ignored; }

  bool used_up() const { return input.empty(); }

  void Show(const Screen& screen) override {
    ++shows;
    shown = screen;
  }
  int ReadKey() override {
    waits.push_back(shown);
    if (break_on_wait) {
      PressBreak();
      return pc_key::kNoKey;
    }
    if (input.empty()) return pc_key::kNoKey;
    const int next = input.front();
    input.pop_front();
    return next;
  }
  void DiscardTypeAhead() override {
    ++discards;
    input.clear();
  }
  void Bell() override { ++bells; }
  void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
  bool TakeBreak() override {
    const bool pressed = break_pending;
    break_pending = false;
    return pressed;
  }
  void IgnoreBreak() override {
    break_ignored = true;
    break_pending = false;
  }
  void Restore() override { ++restores; }
  // The fake has no display: every line said off the screen, in order.
  void SayOffScreen(std::string_view line) override {
    said_off_screen.emplace_back(line);
  }
  std::vector<std::string> said_off_screen;
};

// A console on the fake host, as a run has one.
struct FakeConsole {
  FakeConsoleHost host;
  Console console{host};

  FakeConsole() = default;
  explicit FakeConsole(const std::vector<int>& script) : host(script) {}
  FakeConsole(const FakeConsole&) = delete;
  const Screen& screen() const { return console.screen; }
};

// Screen read-back, positions from 1 as the screens address them.
inline std::string ScreenText(const Screen& s, int column, int row, int count) {
  return std::string(
      reinterpret_cast<const char*>(&s.chars[row - 1][column - 1]), count);
}
inline uint8_t ScreenAttr(const Screen& s, int column, int row) {
  return s.attrs[row - 1][column - 1];
}

#endif  // NATALBOX_TESTING_FAKE_CONSOLE_H_
