// What the terminal host sends for the terminal it finds: the locale's
// character set, terminals without back-colour erase, a dumb terminal, the
// control keys raw mode leaves as keys, and a forced repaint.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/console.h"
#include "testing/pty_child.h"
#include "testing/temp_dir.h"

namespace {

// The locale's variables, unset where null.
struct LocaleVariables {
  const char* lc_all;
  const char* lc_ctype = nullptr;
  const char* lang = nullptr;
};

// Set before the fork, for the child.
const char* term_name = "xterm";
LocaleVariables locale_variables = {"C.UTF-8"};
std::string locale_path;  // LOCPATH, when not empty

void UseTerminal() {
  setenv("TERM", term_name, 1);
  const std::pair<const char*, const char*> variables[] = {
      {"LC_ALL", locale_variables.lc_all},
      {"LC_CTYPE", locale_variables.lc_ctype},
      {"LANG", locale_variables.lang}};
  for (const auto& [name, value] : variables) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  if (!locale_path.empty()) setenv("LOCPATH", locale_path.c_str(), 1);
}

// Glyphs that every character set shows differently, on row 1.
constexpr char kGlyphs[] = {'\xB0', '\xC4', '\xB3', '\xDA', '\xDB',
                            '\xFE', '\x82', '\x9B', '\x01', 'A'};

void DrawGlyphs(Console& console) {
  UseTerminal();
  ClearScreen(console);
  ConsoleWrite(console, std::string_view(kGlyphs, sizeof kGlyphs));
}

// The bytes the first frame draws row 1 with, in the colours it erased in.
constexpr std::string_view kRow1 = "\x1b[?7l\x1b[1;1H";
std::string Row1Bytes(const std::string& output) {
  const size_t start = output.find(kRow1);
  if (start == std::string::npos) return "";
  const size_t from = start + kRow1.size();
  return output.substr(from, output.find('\x1b', from) - from);
}

// A CP437 locale made with localedef in a directory of its own, removed at
// the end; not made when the machine cannot make one. Its name carries no
// codeset, so only the locale itself tells.
struct Cp437Locale {
  Cp437Locale() {
    const std::string command = "localedef -c -f IBM437 -i en_US " +
                                dir.Path("en_US") + " >/dev/null 2>&1";
    made = std::system(command.c_str()) == 0;
  }
  TempDir dir;
  bool made = false;
};

TEST(TerminalDisplayTest, TheLocalesCharacterSetDecidesTheGlyphs) {
  const std::string utf8 = "░─│┌█■é\xC2\xA2☺A";
  const std::string ascii = ".-|+##???A";
  const struct {
    LocaleVariables locale;
    bool cp437;
    std::string row;
  } cases[] = {
      {{"C.UTF-8"}, false, utf8},
      {{"C"}, false, ascii},
      {{"POSIX"}, false, ascii},
      // Each variable alone, and the first of them that is set and not
      // empty in the order LC_ALL, LC_CTYPE, LANG.
      {{nullptr, "C.UTF-8"}, false, utf8},
      {{nullptr, nullptr, "C.UTF-8"}, false, utf8},
      {{nullptr, nullptr, nullptr}, false, ascii},
      {{"C", "C.UTF-8", "C.UTF-8"}, false, ascii},
      {{"", "C.UTF-8", "C"}, false, utf8},
      {{nullptr, "C", "C.UTF-8"}, false, ascii},
      {{nullptr, "", "C.UTF-8"}, false, utf8},
      // C0 and C1 bytes are controls on an 8-bit terminal.
      {{"en_US.IBM437"}, true, "\xB0\xC4\xB3\xDA\xDB\xFE???A"},
      {{"en_US"}, true, "\xB0\xC4\xB3\xDA\xDB\xFE???A"},
  };
  const Cp437Locale cp437_locale;
  for (const auto& c : cases) {
    const auto shown = [](const char* value) {
      return value == nullptr ? std::string("unset")
                              : "\"" + std::string(value) + "\"";
    };
    SCOPED_TRACE("LC_ALL " + shown(c.locale.lc_all) + ", LC_CTYPE " +
                 shown(c.locale.lc_ctype) + ", LANG " + shown(c.locale.lang));
    locale_path.clear();
    if (c.cp437) {
      if (!cp437_locale.made) {
        GTEST_SKIP() << "localedef cannot make a CP437 locale here";
      }
      locale_path = cp437_locale.dir.path();
    }
    locale_variables = c.locale;
    PtyChild child(80, 25, DrawGlyphs);
    EXPECT_EQ(child.WaitExit(), 0);
    EXPECT_EQ(Row1Bytes(child.output()), c.row);
    for (char byte : child.output()) {
      const auto b = static_cast<uint8_t>(byte);
      EXPECT_FALSE(b < 0x20 && b != 0x1b && b != '\r' && b != '\n') << int{b};
      if (c.row != utf8) {
        EXPECT_FALSE(b >= 0x80 && b < 0xA0) << int{b};
      }
    }
  }
  locale_variables = {"C.UTF-8"};
  locale_path.clear();
}

void DrawOneCell(Console& console) {
  UseTerminal();
  ClearScreen(console);
  MoveCursor(console, 10, 5);
  ConsoleWrite(console, "x");
}

TEST(TerminalDisplayTest, BlankCellsAreDrawnWhereEraseDoesNotColourThem) {
  const struct {
    const char* term;
    bool erases_in_colour;
  } cases[] = {{"xterm", true},   {"xterm-256color", true},   {"linux", true},
               {"screen", false}, {"screen-256color", false}, {"tmux", false},
               {"vt100", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    term_name = c.term;
    PtyChild child(80, 25, DrawOneCell);
    EXPECT_EQ(child.WaitExit(), 0);
    TinyTerm term(80, 25);
    term.Play(child.output());
    EXPECT_EQ(term.faults, std::vector<std::string>{});
    EXPECT_EQ(term.Row(5).substr(0, 11), "         x ");
    // The model's erase keeps no colour: a blank has one only when drawn.
    int drawn = 0;
    for (const auto& row : term.sgr) {
      for (const std::string& sgr : row) drawn += sgr == "0;37;40";
    }
    EXPECT_EQ(drawn, c.erases_in_colour ? 1 : 80 * 25);
  }
  term_name = "xterm";
}

// Set before the fork: each key is also reported around the program.
bool report_keys = false;

void ReadyThenKeys(Console& console) {
  UseTerminal();
  ClearScreen(console);
  ConsoleWrite(console, "ready");
  // The bell opens the terminal, a dumb one too, before the test types.
  ConsoleWrite(console, '\a');
  MoveCursor(console, 1, 2);
  EchoKeyCodes(console, [] {
    if (report_keys && write(2, "key", 3) != 3) _exit(1);
  });
}

TEST(TerminalDisplayTest, ADumbTerminalGetsNothingDrawnButKeysAreRead) {
  for (const char* name : {"dumb", "unknown", ""}) {
    SCOPED_TRACE(name);
    term_name = name;
    report_keys = true;
    PtyChild child(80, 25, ReadyThenKeys);
    ASSERT_TRUE(child.WaitUntil(
        [](const std::string& output) { return output == "\a"; }));
    child.Type("a");
    ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
      return output.find("key") != std::string::npos;
    })) << "the key was read";
    child.Type("q");
    EXPECT_EQ(child.WaitExit(), 0);
    EXPECT_EQ(child.output(), "\akey") << "nothing drawn, no echo";
    EXPECT_TRUE(child.Modes().c_lflag & ECHO);
  }
  term_name = "xterm";
  report_keys = false;
}

TEST(TerminalDisplayTest, FlowControlAndSuspendBytesAreKeysWhileWaiting) {
  PtyChild child(80, 25, ReadyThenKeys);
  ASSERT_TRUE(child.WaitForTopRow("ready"));
  // Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\, one at a time.
  std::string expected;
  for (const char* key : {"\x13", "\x11", "\x1a", "\x1c"}) {
    child.Type(key);
    expected += std::to_string(static_cast<int>(key[0])) + " ";
    ASSERT_TRUE(child.WaitUntil([&](const std::string& output) {
      TinyTerm term(80, 25);
      term.Play(output);
      return term.Row(2).starts_with(expected);
    })) << expected;
  }
  child.Type("q");
  EXPECT_EQ(child.WaitExit(), 0);
}

void RepaintOnKeys(Console& console) {
  UseTerminal();
  ClearScreen(console);
  ConsoleWrite(console, "ready");
  for (;;) {
    const uint8_t key = GetKey(console);
    if (key == 'q') break;
    if (key == 'r') RepaintScreen(console);
    // The key is echoed where foreign text lands, so only a full repaint
    // wipes the rest of the line.
    MoveCursor(console, 1, 2);
    ConsoleWrite(console, static_cast<char>(key));
  }
}

TEST(TerminalDisplayTest, ARepaintSendsEveryCellAgain) {
  PtyChild child(80, 25, RepaintOnKeys);
  ASSERT_TRUE(child.WaitForTopRow("ready"));
  const size_t plain = child.output().size();
  child.Type("a");
  ASSERT_TRUE(child.WaitUntil([plain](const std::string& output) {
    return output.find('a', plain) != std::string::npos;
  }));
  EXPECT_EQ(child.output().find("\x1b[2J", plain), std::string::npos)
      << "an ordinary frame sends the change alone";
  const size_t repaint = child.output().size();
  child.Type("r");
  ASSERT_TRUE(child.WaitUntil([repaint](const std::string& output) {
    const size_t erase = output.find("\x1b[2J", repaint);
    return erase != std::string::npos &&
           output.find("ready", erase) != std::string::npos &&
           output.find('r', output.find("ready", erase) + 5) !=
               std::string::npos;
  }));
  child.Type("q");
  EXPECT_EQ(child.WaitExit(), 0);
}

}  // namespace
