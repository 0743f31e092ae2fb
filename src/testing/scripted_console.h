#ifndef NATALBOX_TESTING_SCRIPTED_CONSOLE_H_
#define NATALBOX_TESTING_SCRIPTED_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"
#include "support/host/console_host.h"
#include "support/program.h"
#include "testing/temp_dir.h"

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

// Types a script of terminal bytes into the console and shows nothing. Each
// wait for a new key sees the screen as the user would at that moment; when
// the script is used up, the end of input acts as the break key.
class ScriptedConsole : public ConsoleHost {
 public:
  explicit ScriptedConsole(std::string_view script) : script_(script) {
    ResetScreen();
    TakeBreak();
    SetConsoleHost(this);
    SetEndHook(ThrowOnEnd);
  }
  ~ScriptedConsole() override {
    SetConsoleHost(nullptr);
    SetEndHook(nullptr);
  }

  // The screen at each wait for a key, in order.
  const std::vector<Screen>& waits() const { return waits_; }
  bool used_up() const { return next_ == script_.size(); }

  void Show(const Screen&) override {}
  int ReadByte(int timeout_ms) override {
    // A timed read asks whether a held Esc stands alone: it does unless "["
    // or "O" follows, so the next key gets a wait of its own.
    if (timeout_ms >= 0) {
      const bool lone_esc =
          last_ == 27 &&
          (used_up() || (script_[next_] != '[' && script_[next_] != 'O'));
      if (lone_esc || used_up()) return kTimeout;
      return Next();
    }
    waits_.push_back(TheScreen());
    if (used_up()) return kEndOfInput;
    return Next();
  }
  void DiscardTypeAhead() override { next_ = script_.size(); }
  void Bell() override {}
  void Sleep(int) override {}
  void Restore() override {}

 private:
  int Next() {
    last_ = static_cast<uint8_t>(script_[next_++]);
    return last_;
  }

  std::string script_;
  size_t next_ = 0;
  int last_ = -1;
  std::vector<Screen> waits_;
};

// Screen read-back, positions from 1 as the screens address them.
inline std::string ScreenText(const Screen& s, int column, int row, int count) {
  return std::string(
      reinterpret_cast<const char*>(&s.chars[row - 1][column - 1]), count);
}
inline uint8_t ScreenAttr(const Screen& s, int column, int row) {
  return s.attrs[row - 1][column - 1];
}

#endif  // NATALBOX_TESTING_SCRIPTED_CONSOLE_H_
