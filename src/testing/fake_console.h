#ifndef NATALBOX_TESTING_FAKE_CONSOLE_H_
#define NATALBOX_TESTING_FAKE_CONSOLE_H_

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/console_host.h"
#include "support/console.h"

// Terminal bytes of the keys the tests type.
namespace keys {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kIns = "\x1b[2~";
inline constexpr std::string_view kDel = "\x1b[3~";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF7 = "\x1b[18~";
}  // namespace keys

// The one console host of the tests: plays back scripted input, shows
// nothing and records what the console asked of it. When the input is used
// up, the end of input acts as the break key.
class FakeConsoleHost : public ConsoleHost {
 public:
  // Bytes, kTimeout or kEndOfInput, read in turn by every wait.
  std::deque<int> input;
  bool break_on_wait = false;  // the break key comes during each wait
  bool break_pending = false;  // pressed and not yet taken
  bool break_ignored = false;

  std::vector<int> read_timeouts;
  std::vector<int> sleeps;
  int shows = 0;
  int bells = 0;
  int discards = 0;
  int restores = 0;
  // The screen as last shown, and as the user saw it at each wait for a new
  // key, in order.
  Screen shown = StartScreen();
  std::vector<Screen> waits;

  FakeConsoleHost() = default;
  explicit FakeConsoleHost(std::string_view script) { Type(script); }

  void PressBreak() { break_pending = !break_ignored; }

  // Keys typed one by one: an Esc that no "[" or "O" follows stands alone,
  // as the input goes quiet after it.
  void Type(std::string_view script) {
    for (size_t i = 0; i < script.size(); ++i) {
      input.push_back(static_cast<uint8_t>(script[i]));
      const bool lone_esc = script[i] == '\x1b' &&
                            (i + 1 == script.size() ||
                             (script[i + 1] != '[' && script[i + 1] != 'O'));
      if (lone_esc) input.push_back(kTimeout);
    }
  }
  bool used_up() const { return input.empty(); }

  void Show(const Screen& screen) override {
    ++shows;
    shown = screen;
  }
  int ReadByte(int timeout_ms) override {
    read_timeouts.push_back(timeout_ms);
    if (timeout_ms < 0) waits.push_back(shown);
    if (break_on_wait) {
      PressBreak();
      return kTimeout;
    }
    if (input.empty()) return kEndOfInput;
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
  explicit FakeConsole(std::string_view script) : host(script) {}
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
