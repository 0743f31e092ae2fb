/*
 * Holds the wording and drawing of both bulletins for both variants as constant tables, so nothing
 * here runs. A line is up to five pieces, each a literal with a repeat count or the marker for the
 * ExtraMinutes text. WriteBulletin in bulletins.cc writes the header, then the runs of a
 * BulletinBody in order, and adds CR LF after each line, which is why no entry carries a line end.
 * The plain files are laid out with spaces. The colour files use ANSI cursor codes, and their
 * physical lines break in mid-picture: one line saves the cursor at its end and the next restores
 * it.
 */
#include "bulletin/bulletin_text.h"

// The files hold CP437 bytes; these names keep the tables readable.
#define ESC "\x1B"

// Control bytes that the BBS acts on when it shows a bulletin.
#define CTRL_B "\x02"
// Each byte is a literal of its own because a hex escape takes in every hex digit that follows it:
// in one literal with "Created", the C would become part of the number. Escapes are converted
// before neighbouring literals are joined, so keeping them apart is enough.
#define CTRL_C "\x03"
#define CTRL_E "\x05"
#define CTRL_L "\x0C"
#define CTRL_P "\x10"

// Box-drawing glyphs: S_ single lines, D_ double lines, then where the
// lines run: Up, Down, Left, Right, Vertical, Horizontal.
#define S_DR "\xDA"  // ┌
#define S_DL "\xBF"  // ┐
#define S_UR "\xC0"  // └
#define S_UL "\xD9"  // ┘
#define S_VR "\xC3"  // ├
#define S_VL "\xB4"  // ┤
#define S_V "\xB3"   // │
// Used just in the top row of the D in BIRTHDAY, whose double bar stops one column early: this
// glyph fills the row up to the 7 columns of the rows below it.
#define S_H "\xC4"   // ─
// In the colour tables most letters turn from normal to bright part of the way across. The bright
// attribute, code 1, lasts until a code 0, so a letter with a normal left part has to begin with
// "[0m", "[0;36m" or "[0;34m", for the top, middle and bottom row. The separators set colour 30
// without a 0, so they keep the bright attribute.
#define D_HD "\xCB"  // ╦
#define D_HU "\xCA"  // ╩
#define D_VH "\xCE"  // ╬
// Fills the separators as well as the letters. A separator is 63 wide, like the BIRTHDAY rows. The
// colour tables cut each one over several physical lines, and the parts must still add up to 63:
// 20 + 43, 21 + 42 and 28 + 35 for GreetingOnly; 1 + 54 + 8, 49 + 14 and 6 + 54 + 3 for WithGift.
#define D_H "\xCD"   // ═
#define D_VR "\xCC"  // ╠
#define D_VL "\xB9"  // ╣
#define D_V "\xBA"   // ║
#define D_UR "\xC8"  // ╚

namespace {

// clang-format off

// Plain bulletin lines 2 to 10: HAPPY, BIRTHDAY and the first separator.
constexpr BulletinLine kPlainLetters[] = {
    /*  2 */ {Spaces(16),
              Text(S_DR D_HD "   " D_HD S_DL " "
                   S_DR D_HD D_H D_H D_H D_HD S_DL " "
                   S_DR D_HD D_H D_H D_H D_HD S_DL " "
                   S_DR D_HD D_H D_H D_H D_HD S_DL " " S_DR D_HD "   "
                   D_HD S_DL),
              Spaces(13)},
    /*  3 */ {Spaces(16),
              Text(S_VR D_VH D_H D_H D_H D_VH S_VL " "
                   S_VR D_VH D_H D_H D_H D_VH S_VL " "
                   S_V D_VR D_H D_H D_H D_HU S_UL " "
                   S_V D_VR D_H D_H D_H D_HU S_UL " "
                   S_UR D_HU D_H D_H D_H D_VL S_V),
              Spaces(13)},
    /*  4 */ {Spaces(16),
              Text(S_UR D_HU "   " D_HU S_UL " " S_UR D_HU "   "
                   D_HU S_UL " " S_UR D_HU "      " S_UR D_HU "      "
                   S_UR D_HU D_H D_H D_H D_HU S_UL),
              Spaces(13)},
    /*  5 */ {Spaces(68)},
    /*  6 */ {Spaces(68)},
    /*  7 */ {Spaces(4),
              Text(S_DR D_HD D_H D_H D_HD S_DL "  "
                   S_DR D_HD D_H D_HD D_H D_HD S_DL " "
                   S_DR D_HD D_H D_H D_H D_HD S_DL " "
                   S_DR D_HD D_H D_HD D_H D_HD S_DL " " S_DR D_HD "   "
                   D_HD S_DL " " S_DR D_HD D_H D_H D_HD S_H S_DL " "
                   S_DR D_HD D_H D_H D_H D_HD S_DL " " S_DR D_HD "   "
                   D_HD S_DL),
              Spaces(1)},
    /*  8 */ {Spaces(4),
              Text(S_V D_VR D_H D_H D_HU D_HD S_DL "    " D_V "    "
                   S_V D_VR D_H D_H D_HD D_HU S_UL "    " D_V "    "
                   S_VR D_VH D_H D_H D_H D_VH S_VL " " S_V D_V "  "
                   D_UR D_HD S_VL " " S_VR D_VH D_H D_H D_H D_VH S_VL " "
                   S_UR D_HU D_H D_H D_H D_VL S_V),
              Spaces(1)},
    /*  9 */ {Spaces(4),
              Text(S_UR D_HU D_H D_H D_H D_HU S_UL " "
                   S_UR D_HU D_H D_HU D_H D_HU S_UL " " S_UR D_HU "  "
                   D_UR D_H S_UL "    " D_HU "    " S_UR D_HU "   "
                   D_HU S_UL " " S_UR D_HU D_H D_H D_H D_HU S_UL " "
                   S_UR D_HU "   " D_HU S_UL " "
                   S_UR D_HU D_H D_H D_H D_HU S_UL),
              Spaces(1)},
    /* 10 */ {Spaces(4), Times(63, D_H), Spaces(1)},
};

// GreetingOnly plain lines 11 to 13.
constexpr BulletinLine kPlainGreeting[] = {
    /* 11 */ {Spaces(68)},
    /* 12 */ {Spaces(19), Text("We hope you enjoy your special day!")},
    /* 13 */ {Spaces(68)},
};

// WithGift plain lines 11 to 15.
constexpr BulletinLine kPlainGift[] = {
    /* 11 */ {Spaces(12),
              Text("To help you enjoy your special day, Your sysop"),
              Spaces(10)},
    /* 12 */ {Spaces(12),
              Text("is giving you the gift of extra on-line time!"),
              Spaces(11)},
    /* 13 */ {Spaces(68)},
    /* 14 */ {Spaces(15),
              Text("We hope you enjoy an extra "),
              kExtraMinutesText,
              Text(" minutes!"),
              Spaces(7)},
    /* 15 */ {Spaces(68)},
};

// The last six plain lines: GreetingOnly 14 to 19, WithGift 16 to 21.
constexpr BulletinLine kPlainClosing[] = {
    {Spaces(4), Times(63, D_H), Spaces(1)},
    {Spaces(7), Text("Created By: Natalbox v2.5sf"), Spaces(7)},
    {Spaces(4), Times(63, D_H), Spaces(1)},
    {},
    {Text(CTRL_P)},
    {},
};

// Colour bulletin, GreetingOnly, physical lines 2 to 17.
constexpr BulletinLine kColourGreeting[] = {
    /*  2 */ {Text(ESC "[?7h" ESC "[40m" ESC "[2J" ESC "[0;1m "
                   ESC "[D" CTRL_E " " ESC "[D" CTRL_L " "
                   ESC "[D" CTRL_B " " ESC "[D" CTRL_C ESC "[2;1H"
                   ESC "[16C" ESC "[0m" S_DR D_HD "   "
                   ESC "[1m" D_HD S_DL " " ESC "[0m" S_DR D_HD D_H ESC "[s")},
    /*  3 */ {Text(ESC "[u" ESC "[1m" D_H D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD "   " ESC "[1m" D_HD S_DL ESC "[3;1H"
                   ESC "[16C" ESC "[s")},
    /*  4 */ {Text(ESC "[u" ESC "[0;36m" S_VR D_VH D_H
                   ESC "[1m" D_H D_H D_VH S_VL " "
                   ESC "[0;36m" S_VR D_VH D_H
                   ESC "[1m" D_H D_H D_VH S_VL " " ESC "[0;36m" S_V D_VR D_H
                   ESC "[1m" D_H D_H D_HU S_UL " " ESC "[0;36m" S_V D_VR D_H
                   ESC "[1m" D_H D_H ESC "[s")},
    /*  5 */ {Text(ESC "[u" D_HU S_UL " " ESC "[0;36m" S_UR D_HU D_H
                   ESC "[1m" D_H D_H D_VL S_V ESC "[4;1H" ESC "[16C"
                   ESC "[0;34m" S_UR D_HU "   " ESC "[1m" D_HU S_UL " "
                   ESC "[0;34m" S_UR D_HU "   " ESC "[1m" D_HU S_UL " "
                   ESC "[s")},
    /*  6 */ {Text(ESC "[u" ESC "[0;34m" S_UR D_HU ESC "[6C" S_UR D_HU
                   ESC "[6C" S_UR D_HU D_H ESC "[1m" D_H D_H D_HU S_UL
                   ESC "[5;1H" ESC "[6;1H" ESC "[7;1H    "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_HD S_DL "  "
                   ESC "[0m" S_DR ESC "[s")},
    /*  7 */ {Text(ESC "[u" D_HD D_H ESC "[1m" D_HD D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_HD D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD "   " ESC "[1m" D_HD S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_HD S_H ESC "[s")},
    /*  8 */ {Text(ESC "[u" S_DL " " ESC "[0m" S_DR D_HD D_H
                   ESC "[1m" D_H D_H D_HD S_DL " " ESC "[0m" S_DR D_HD "   "
                   ESC "[1m" D_HD S_DL ESC "[8;1H    "
                   ESC "[0;36m" S_V D_VR D_H
                   ESC "[1m" D_H D_HU D_HD S_DL "    " D_V "    " ESC "[s")},
    /*  9 */ {Text(ESC "[u" ESC "[0;36m" S_V D_VR D_H
                   ESC "[1m" D_H D_HD D_HU S_UL "    " D_V "    "
                   ESC "[0;36m" S_VR D_VH D_H
                   ESC "[1m" D_H D_H D_VH S_VL " " ESC "[0;36m" S_V D_V "  "
                   ESC "[1m" D_UR D_HD S_VL " " ESC "[0;36m" S_VR ESC "[s")},
    /* 10 */ {Text(ESC "[u" D_VH D_H ESC "[1m" D_H D_H D_VH S_VL " "
                   ESC "[0;36m" S_UR D_HU D_H ESC "[1m" D_H D_H D_VL S_V
                   ESC "[9;1H    " ESC "[0;34m" S_UR D_HU D_H
                   ESC "[1m" D_H D_H D_HU S_UL " "
                   ESC "[0;34m" S_UR D_HU D_H ESC "[1m" D_HU ESC "[s")},
    /* 11 */ {Text(ESC "[u" D_H D_HU S_UL " " ESC "[0;34m" S_UR D_HU "  "
                   ESC "[1m" D_UR D_H S_UL "    " D_HU "    "
                   ESC "[0;34m" S_UR D_HU "   " ESC "[1m" D_HU S_UL " "
                   ESC "[0;34m" S_UR D_HU D_H
                   ESC "[1m" D_H D_H D_HU S_UL " " ESC "[s")},
    /* 12 */ {Text(ESC "[u" ESC "[0;34m" S_UR D_HU "   "
                   ESC "[1m" D_HU S_UL " " ESC "[0;34m" S_UR D_HU D_H
                   ESC "[1m" D_H D_H D_HU S_UL ESC "[10;1H    " ESC "[30m"),
              Times(20, D_H),
              Text(ESC "[s")},
    /* 13 */ {Text(ESC "[u"),
              Times(43, D_H),
              Text(ESC "[11;1H" ESC "[12;1H" ESC "[18C" ESC "[37mWe hop"
                   ESC "[s")},
    /* 14 */ {Text(ESC "[ue you enjoy your special day!" ESC "[13;1H"
                   ESC "[14;1H    " ESC "[30m"),
              Times(21, D_H),
              Text(ESC "[s")},
    /* 15 */ {Text(ESC "[u"),
              Times(42, D_H),
              Text(ESC "[15;1H" ESC "[7C" ESC "[0;36mCreated By: " ESC "[s")},
    /* 16 */ {Text(ESC "[u" "Natalbox v2.5sf" ESC "[16;1H" ESC "[1;37m"
                   ESC "[17;1H    " ESC "[30m"),
              Times(28, D_H),
              Text(ESC "[s")},
    /* 17 */ {Text(ESC "[u"),
              Times(35, D_H),
              Text(ESC "[18;1H " ESC "[D" CTRL_P ESC "[19;1H" ESC "[255D")},
};

// Colour bulletin, WithGift, physical lines 2 to 26.
constexpr BulletinLine kColourGift[] = {
    /*  2 */ {Text(ESC "[40m" ESC "[2J" ESC "[2;1H" ESC "[16C"
                   ESC "[0m" S_DR D_HD "   " ESC "[1m" D_HD S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_H D_HD S_DL " "
                   ESC "[0m" S_DR ESC "[s")},
    /*  3 */ {Text(ESC "[u" D_HD D_H ESC "[1m" D_H D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD "   " ESC "[1m" D_HD S_DL ESC "[3;1H"
                   ESC "[16C" ESC "[s")},
    /*  4 */ {Text(ESC "[u" ESC "[0;36m" S_VR D_VH D_H
                   ESC "[1m" D_H D_H D_VH S_VL " "
                   ESC "[0;36m" S_VR D_VH D_H
                   ESC "[1m" D_H D_H D_VH S_VL " " ESC "[0;36m" S_V D_VR D_H
                   ESC "[1m" D_H D_H ESC "[s")},
    /*  5 */ {Text(ESC "[u" D_HU S_UL " " ESC "[0;36m" S_V D_VR D_H
                   ESC "[1m" D_H D_H D_HU S_UL " "
                   ESC "[0;36m" S_UR D_HU D_H ESC "[1m" D_H D_H D_VL S_V
                   ESC "[4;1H" ESC "[16C" ESC "[s")},
    /*  6 */ {Text(ESC "[u" ESC "[0;34m" S_UR D_HU "   "
                   ESC "[1m" D_HU S_UL " " ESC "[0;34m" S_UR D_HU "   "
                   ESC "[1m" D_HU S_UL " " ESC "[0;34m" S_UR D_HU
                   ESC "[6C" S_UR D_HU ESC "[s")},
    /*  7 */ {Text(ESC "[u" ESC "[6C" S_UR D_HU D_H
                   ESC "[1m" D_H D_H D_HU S_UL ESC "[5;1H" ESC "[6;1H"
                   ESC "[7;1H    " ESC "[0m" S_DR D_HD D_H
                   ESC "[1m" D_H D_HD S_DL "  " ESC "[s")},
    /*  8 */ {Text(ESC "[u" ESC "[0m" S_DR D_HD D_H
                   ESC "[1m" D_HD D_H D_HD S_DL " " ESC "[0m" S_DR D_HD D_H
                   ESC "[1m" D_H D_H D_HD S_DL " " ESC "[0m" S_DR D_HD D_H
                   ESC "[1m" D_HD D_H D_HD S_DL " " ESC "[0m" S_DR D_HD
                   ESC "[s")},
    /*  9 */ {Text(ESC "[u   " ESC "[1m" D_HD S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_HD S_H S_DL " "
                   ESC "[0m" S_DR D_HD D_H ESC "[1m" D_H D_H D_HD S_DL " "
                   ESC "[0m" S_DR D_HD "   " ESC "[s")},
    /* 10 */ {Text(ESC "[u" ESC "[1m" D_HD S_DL ESC "[8;1H    "
                   ESC "[0;36m" S_V D_VR D_H
                   ESC "[1m" D_H D_HU D_HD S_DL "    " D_V "    "
                   ESC "[0;36m" S_V D_VR D_H ESC "[s")},
    /* 11 */ {Text(ESC "[u" ESC "[1m" D_H D_HD D_HU S_UL "    " D_V "    "
                   ESC "[0;36m" S_VR D_VH D_H
                   ESC "[1m" D_H D_H D_VH S_VL " " ESC "[0;36m" S_V D_V "  "
                   ESC "[1m" D_UR D_HD S_VL ESC "[s")},
    /* 12 */ {Text(ESC "[u " ESC "[0;36m" S_VR D_VH D_H
                   ESC "[1m" D_H D_H D_VH S_VL " "
                   ESC "[0;36m" S_UR D_HU D_H ESC "[1m" D_H D_H D_VL S_V
                   ESC "[9;1H    " ESC "[s")},
    /* 13 */ {Text(ESC "[u" ESC "[0;34m" S_UR D_HU D_H
                   ESC "[1m" D_H D_H D_HU S_UL " "
                   ESC "[0;34m" S_UR D_HU D_H
                   ESC "[1m" D_HU D_H D_HU S_UL " "
                   ESC "[0;34m" S_UR D_HU "  " ESC "[1m" D_UR ESC "[s")},
    /* 14 */ {Text(ESC "[u" D_H S_UL "    " D_HU "    "
                   ESC "[0;34m" S_UR D_HU "   " ESC "[1m" D_HU S_UL " "
                   ESC "[0;34m" S_UR D_HU D_H
                   ESC "[1m" D_H D_H D_HU S_UL " " ESC "[s")},
    /* 15 */ {Text(ESC "[u" ESC "[0;34m" S_UR D_HU "   "
                   ESC "[1m" D_HU S_UL " " ESC "[0;34m" S_UR D_HU D_H
                   ESC "[1m" D_H D_H D_HU S_UL ESC "[10;1H    "
                   ESC "[30m" D_H ESC "[s")},
    /* 16 */ {Text(ESC "[u"), Times(54, D_H), Text(ESC "[s")},
    /* 17 */ {Text(ESC "[u"),
              Times(8, D_H),
              Text(ESC "[11;1H" ESC "[12C"
                   ESC "[37mTo help you enjoy your specia" ESC "[s")},
    /* 18 */ {Text(ESC "[ul day, Your sysop" ESC "[12;1H"
                   ESC "[12Cis giving you the gift of" ESC "[s")},
    /* 19 */ {Text(ESC "[u extra on-line time!" ESC "[13;1H" ESC "[14;1H"
                   ESC "[15CWe hope you enj" ESC "[s")},
    /* 20 */ {Text(ESC "[uoy an extra " ESC "[35m"),
              kExtraMinutesText,
              Text(" " ESC "[37mminutes!" ESC "[15;1H" ESC "[16;1H    "
                   ESC "[s")},
    /* 21 */ {Text(ESC "[u" ESC "[30m"), Times(49, D_H), Text(ESC "[s")},
    /* 22 */ {Text(ESC "[u"),
              Times(14, D_H),
              Text(ESC "[17;1H" ESC "[7C" ESC "[0;36mCreated By: " ESC "[s")},
    /* 23 */ {Text(ESC "[u" "Natalbox v2.5sf"),
              Spaces(3),
              Text(ESC "[18;1H" ESC "[1;37m" ESC "[19;1H    " ESC "[30m"),
              Times(6, D_H),
              Text(ESC "[s")},
    /* 24 */ {Text(ESC "[u"), Times(54, D_H), Text(ESC "[s")},
    /* 25 */ {Text(CTRL_P)},
    /* 26 */ {Text(ESC "[u"), Times(3, D_H), Text(ESC "[0m" ESC "[255D")},
};

// clang-format on

}  // namespace

constexpr std::string_view kBulletinHeader = CTRL_E CTRL_L CTRL_B CTRL_C;

// The plain file has 1 header line and 9 + 3 + 6 from its runs, 19 in all; the colour file has 1 +
// 16, or 17. Runs are written in the order given. Colour fills one run and leaves the other two as
// empty spans, which write nothing: its letters are not shared with WithGift, because the two
// tables cut the same drawing at different places. The spans point at the arrays above, whose
// static storage keeps them valid. No piece here asks for the minutes, so that setting does not
// change either file.
constexpr BulletinTexts kGreetingOnlyTexts = {
    .plain = {{kPlainLetters, kPlainGreeting, kPlainClosing}},
    .colour = {{kColourGreeting}},
};

constexpr BulletinTexts kWithGiftTexts = {
    .plain = {{kPlainLetters, kPlainGift, kPlainClosing}},
    .colour = {{kColourGift}},
};

#undef ESC
#undef CTRL_B
#undef CTRL_C
#undef CTRL_E
#undef CTRL_L
#undef CTRL_P
#undef S_DR
#undef S_DL
#undef S_UR
#undef S_UL
#undef S_VR
#undef S_VL
#undef S_V
#undef S_H
#undef D_HD
#undef D_HU
#undef D_VH
#undef D_H
#undef D_VR
#undef D_VL
#undef D_V
#undef D_UR
