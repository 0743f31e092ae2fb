// EditField fed any key stream from a scripted console, in any field that
// fits its row and with any field settings. It returns the old value on
// Esc, builds its text only from the old value, typable characters and
// blanks, stays on its row, and, when the
// keys run out, the program ends as by the break key.

#include <algorithm>
#include <cstdint>

#include "config/edit_field.h"
#include "fuzz_check.h"
#include "testing/fake_console.h"
#include "testing/program_end.h"

namespace {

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
  Input in{data, size};
  const int start_x = 1 + in.Byte() % kScreenColumns;
  const int max_len = 1 + in.Byte() % (kScreenColumns - start_x + 1);
  const int row = 1 + in.Byte() % kScreenRows;
  const uint8_t flags = in.Byte();
  FieldSettings field;
  field.colours = (flags & 1) != 0;
  field.upper_case = (flags & 2) != 0;
  if (flags & 4) {
    for (int code = 0; code < 256; code += 8) {
      const uint8_t bits = in.Byte();
      for (int b = 0; b < 8; ++b) field.chars[code + b] = (bits >> b) & 1;
    }
  }
  Str255 init;
  for (int n = in.Byte(); n > 0; --n) init.Append(static_cast<char>(in.Byte()));
  // The keys: a byte each, but a 0 and a byte after it are an extended key.
  FakeConsole fake;
  while (in.size > 0) {
    const uint8_t byte = in.Byte();
    const bool extended = byte == 0 && in.size > 0;
    fake.host.input.push_back(extended ? pc_key::Extended(in.Byte()) : byte);
  }
  Console& console = fake.console;

  MoveCursor(console, start_x, row);
  bool escaped = false;
  Str255 result;
  const Ending ending = RunToEnd(
      [&] { result = EditField(console, field, init, max_len, &escaped); });
  if (ending.status >= 0) {
    FUZZ_CHECK(fake.host.used_up());
    FUZZ_CHECK(ending.status == 255);
    return 0;
  }

  if (escaped) FUZZ_CHECK(result == init);
  FUZZ_CHECK(result.size() <= std::max(init.size(), max_len));
  for (int i = 0; i < result.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(result[i]);
    FUZZ_CHECK(field.chars[c] || c == ' ' ||
               init.view().find(static_cast<char>(c)) !=
                   std::string_view::npos);
  }
  if (!(result == init)) {
    FUZZ_CHECK(result.empty() || result[result.size() - 1] != ' ');
  }
  // A field in the last column writes its last cell with a wrap, and a
  // cursor put past it stays on the next row (as on the PC); elsewhere the
  // field keeps to its row.
  if (start_x + max_len <= kScreenColumns) {
    FUZZ_CHECK(CursorRow(console) == row);
  }
  FUZZ_CHECK(CursorColumn(console) >= 1 &&
             CursorColumn(console) <= kScreenColumns);
  if (field.colours) FUZZ_CHECK((console.screen.current_attr & 0x7F) == 0x0F);
  return 0;
}
