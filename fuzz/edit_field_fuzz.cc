// EditField fed any key stream from a scripted console, in any field that
// fits its row and with any field settings. It returns the old value on
// Esc, builds its text only from the old value, typable characters and
// blanks, puts its character set back, stays on its row, and, when the
// keys run out, the program ends as by the break key.

#include <algorithm>
#include <csetjmp>
#include <cstdint>

#include "config/edit_field.h"
#include "fuzz_check.h"
#include "support/console.h"
#include "support/host/console_host.h"
#include "support/program.h"

namespace {

// 0xFF, which the decoder drops as a key, stands for the input going quiet
// where the console waits with a time-out.
constexpr uint8_t kQuiet = 0xFF;

class ScriptedHost final : public ConsoleHost {
 public:
  const uint8_t* keys = nullptr;
  size_t left = 0;

  void Show(const Screen&) override {}
  int ReadByte(int timeout_ms) override {
    if (left == 0) return kEndOfInput;
    const uint8_t byte = *keys++;
    --left;
    if (byte == kQuiet && timeout_ms >= 0) return kTimeout;
    return byte;
  }
  void DiscardTypeAhead() override {}
  void Bell() override {}
  void Sleep(int) override {}
  void Restore() override {}
};

std::jmp_buf program_end;
int end_status = 0;

[[noreturn]] void OnEnd(int status) {
  end_status = status;
  std::longjmp(program_end, 1);
}

// The input, taken from the front.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScriptedHost host;
  SetConsoleHost(&host);
  SetEndHook(OnEnd);
  ResetScreen();

  Input in{data, size};
  const int start_x = 1 + in.Byte() % kScreenColumns;
  const int max_len = 1 + in.Byte() % (kScreenColumns - start_x + 1);
  const int row = 1 + in.Byte() % kScreenRows;
  const uint8_t flags = in.Byte();
  FieldSettings& field = Field();
  field.colours = (flags & 1) != 0;
  field.upper_case = (flags & 2) != 0;
  field.chars = DefaultFieldChars();
  if (flags & 4) {
    for (int code = 0; code < 256; code += 8) {
      const uint8_t bits = in.Byte();
      for (int b = 0; b < 8; ++b) field.chars[code + b] = (bits >> b) & 1;
    }
  }
  const std::bitset<256> typable = field.chars;
  Str255 init;
  for (int n = in.Byte(); n > 0; --n) init.Append(static_cast<char>(in.Byte()));
  host.keys = in.data;
  host.left = in.size;

  MoveCursor(start_x, row);
  bool escaped = false;
  static Str255 result;  // not a local: it is set after the setjmp
  if (setjmp(program_end) == 0) {
    result = EditField(init, max_len, &escaped);
  } else {
    FUZZ_CHECK(host.left == 0);
    FUZZ_CHECK(end_status == 255);
    field = FieldSettings{DefaultFieldChars()};
    return 0;
  }

  FUZZ_CHECK(field.chars == DefaultFieldChars());
  if (escaped) FUZZ_CHECK(result == init);
  FUZZ_CHECK(result.size() <= std::max(init.size(), max_len));
  for (int i = 0; i < result.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(result[i]);
    FUZZ_CHECK(typable[c] || c == ' ' ||
               init.view().find(static_cast<char>(c)) !=
                   std::string_view::npos);
  }
  if (!(result == init)) {
    FUZZ_CHECK(result.empty() || result[result.size() - 1] != ' ');
  }
  // A field in the last column writes its last cell with a wrap, and a
  // cursor put past it stays on the next row (as on the PC); elsewhere the
  // field keeps to its row.
  if (start_x + max_len <= kScreenColumns) FUZZ_CHECK(CursorRow() == row);
  FUZZ_CHECK(CursorColumn() >= 1 && CursorColumn() <= kScreenColumns);
  if (field.colours) FUZZ_CHECK((TheScreen().current_attr & 0x7F) == 0x0F);
  field = FieldSettings{DefaultFieldChars()};
  return 0;
}
