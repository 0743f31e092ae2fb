// The console on a Windows console window: the screen model written as the
// console's cells, keys read from its input records, the break key from
// its control handler (signals.cc), and what that handler asks of it.

#include "host/terminal.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "host/console_host.h"
#include "host/shared/key_decoder.h"
#include "host/signals.h"
#include "host/win/console_cells.h"
#include "host/win/console_keys.h"

namespace {

// Keys come from the console's input records; from standard input that is
// no console, as a terminal's bytes, decoded as on Linux.
class WinConsoleHost final : public ConsoleHost, private KeyBytes {
 public:
  void Show(const Screen& screen) override;
  int ReadKey() override;
  void KeyWait(bool waiting) override;
  void DiscardTypeAhead() override;
  void Bell() override;
  void Sleep(int milliseconds) override;
  bool TakeBreak() override;
  void IgnoreBreak() override;
  void Restore() override;
  void SayOffScreen(std::string_view line) override;

  // For the control handler, on its own thread.
  void NoteBreak();

 private:
  void Open();
  int ReadConsoleKey();
  int ReadByte(int timeout_ms) override;

  bool opened_ = false;
  HANDLE out_ = nullptr;  // the console's screen buffer, null without one
  HANDLE in_ = nullptr;   // where keys come from
  bool console_input_ = false;
  bool input_ended_ = false;
  DWORD saved_mode_ = 0;
  DWORD key_mode_ = 0;
  CONSOLE_CURSOR_INFO saved_cursor_ = {};
  WORD saved_attributes_ = 0;
  // Wakes a wait for a key when the break key comes.
  HANDLE wake_ = nullptr;
  volatile LONG break_pending_ = 0;
  volatile LONG break_ignored_ = 0;
  KeyInput keys_ = {};
  CHAR_INFO cells_[kScreenRows * kScreenColumns] = {};
};

void WinConsoleHost::Open() {
  if (opened_) return;
  opened_ = true;
  // Before the console's mode changes, which an ending event must undo
  // (the tie: host/signals.h).
  InstallSignalHandlers();
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 kShare, nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info) &&
      GetConsoleCursorInfo(out, &saved_cursor_)) {
    out_ = out;
    saved_attributes_ = info.wAttributes;
  } else if (out != INVALID_HANDLE_VALUE) {
    CloseHandle(out);
  }
  // No console: keys from standard input, no display.
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, kShare,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  if (in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &saved_mode_)) {
    in_ = in;
    console_input_ = true;
    // Keys one at a time, unechoed; no mouse or window records.
    key_mode_ = ENABLE_PROCESSED_INPUT;
    SetConsoleMode(in_, key_mode_);
  } else {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    in_ = GetStdHandle(STD_INPUT_HANDLE);
  }
}

void WinConsoleHost::Show(const Screen& screen) {
  if (!screen.touched) return;
  Open();
  if (out_ == nullptr) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out_, &info)) return;
  // The screen goes in the window's top left, as much as the window holds.
  const SMALL_RECT& window = info.srWindow;
  const int columns = std::min(kScreenColumns, window.Right - window.Left + 1);
  const int rows = std::min(kScreenRows, window.Bottom - window.Top + 1);
  ScreenCells(screen, columns, rows, cells_);
  SMALL_RECT region = {window.Left, window.Top,
                       static_cast<SHORT>(window.Left + columns - 1),
                       static_cast<SHORT>(window.Top + rows - 1)};
  WriteConsoleOutputW(out_, cells_,
                      {static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                      {0, 0}, &region);
  const bool inside = screen.column <= columns && screen.row <= rows;
  if (inside) {
    SetConsoleCursorPosition(
        out_, {static_cast<SHORT>(window.Left + screen.column - 1),
               static_cast<SHORT>(window.Top + screen.row - 1)});
  }
  CONSOLE_CURSOR_INFO cursor = saved_cursor_;
  cursor.bVisible = screen.cursor_visible && inside;
  SetConsoleCursorInfo(out_, &cursor);
}

// The next key of the console's input records; pc_key::kNoKey when the
// break key comes or the input has ended.
int WinConsoleHost::ReadConsoleKey() {
  for (;;) {
    const HANDLE waits[] = {in_, wake_};
    const DWORD woke =
        WaitForMultipleObjects(wake_ ? 2 : 1, waits, FALSE, INFINITE);
    // GetKey ends the program on the break key.
    if (break_pending_ != 0) return pc_key::kNoKey;
    if (woke == WAIT_OBJECT_0 + 1) continue;
    INPUT_RECORD record;
    DWORD got = 0;
    if (woke != WAIT_OBJECT_0 || !ReadConsoleInputW(in_, &record, 1, &got)) {
      input_ended_ = true;
      return pc_key::kNoKey;
    }
    if (got == 1 && record.EventType == KEY_EVENT) {
      const int key = KeyRecordToKey(record.Event.KeyEvent);
      if (key != pc_key::kNoKey) return key;
    }
  }
}

// A byte of standard input that is no console: a pipe is looked at now
// and then, as it cannot be waited on.
int WinConsoleHost::ReadByte(int timeout_ms) {
  if (input_ended_) return kEnded;
  if (GetFileType(in_) == FILE_TYPE_PIPE) {
    constexpr int kLookMs = 10;
    for (int waited = 0;; waited += kLookMs) {
      DWORD ready = 0;
      if (!PeekNamedPipe(in_, nullptr, 0, nullptr, &ready, nullptr)) break;
      if (ready > 0) break;
      if (break_pending_ != 0) return kInterrupted;
      if (timeout_ms >= 0 && waited >= timeout_ms) return kQuiet;
      ::Sleep(kLookMs);
    }
  }
  if (break_pending_ != 0) return kInterrupted;
  uint8_t byte;
  DWORD got = 0;
  if (ReadFile(in_, &byte, 1, &got, nullptr) && got == 1) return byte;
  input_ended_ = true;
  return kEnded;
}

int WinConsoleHost::ReadKey() {
  Open();
  if (!console_input_) return NextKey(keys_, *this);
  if (input_ended_) return pc_key::kNoKey;
  return ReadConsoleKey();
}

void WinConsoleHost::KeyWait(bool waiting) {
  Open();
  if (!console_input_) return;
  // While a key is awaited Ctrl-C is a key, not the break; Ctrl-Break stays
  // the break.
  key_mode_ = waiting ? 0 : ENABLE_PROCESSED_INPUT;
  SetConsoleMode(in_, key_mode_);
}

void WinConsoleHost::DiscardTypeAhead() {
  if (console_input_) FlushConsoleInputBuffer(in_);
  keys_ = {};
}

void WinConsoleHost::Bell() {
  Open();
  DWORD written = 0;
  if (out_ != nullptr) WriteConsoleA(out_, "\a", 1, &written, nullptr);
}

void WinConsoleHost::Sleep(int milliseconds) { ::Sleep(milliseconds); }

bool WinConsoleHost::TakeBreak() {
  return InterlockedExchange(&break_pending_, 0) != 0;
}

void WinConsoleHost::IgnoreBreak() {
  InterlockedExchange(&break_ignored_, 1);
  InterlockedExchange(&break_pending_, 0);
}

void WinConsoleHost::NoteBreak() {
  if (break_ignored_ != 0) return;
  InterlockedExchange(&break_pending_, 1);
  if (wake_ != nullptr) SetEvent(wake_);
}

// The cursor stays where the screen has it, the rest as the user had it.
void WinConsoleHost::Restore() {
  if (!opened_) return;
  if (console_input_) SetConsoleMode(in_, saved_mode_);
  if (out_ != nullptr) {
    SetConsoleCursorInfo(out_, &saved_cursor_);
    SetConsoleTextAttribute(out_, saved_attributes_);
  }
}

void WinConsoleHost::SayOffScreen(std::string_view line) {
  Open();
  // Standard error is the last one to tell: a write that fails is dropped.
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  // A process has one console: a standard error on it is where the screen
  // is drawn, and would show the line twice.
  DWORD mode = 0;
  if (out_ != nullptr && GetConsoleMode(err, &mode)) return;
  for (std::string_view rest : {line, std::string_view("\n")}) {
    while (!rest.empty()) {
      DWORD w = 0;
      if (!WriteFile(err, rest.data(), static_cast<DWORD>(rest.size()), &w,
                     nullptr) ||
          w == 0)
        return;
      rest.remove_prefix(w);
    }
  }
}

// The one console host, at namespace scope for the control handler.
constinit WinConsoleHost console_host;

}  // namespace

ConsoleHost& TerminalConsoleHost() { return console_host; }

void SuspendTerminal() { console_host.Restore(); }

void NoteBreakKey() { console_host.NoteBreak(); }
