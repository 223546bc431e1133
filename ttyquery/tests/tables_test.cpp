// The capability tables (cursor, colours, clearing, keys, attributes) on the test entries, as
// character strings and as output.
#include <gtest/gtest.h>

#include "System/Console/Terminfo.hpp"
#include "terminfo_env.hpp"

namespace foundry::tables_test {

namespace ti = system_console_terminfo;
namespace tb = system_console_terminfo_base;
using platform::Int;
using platform::String;
using terminfo_env::term;

// Looks a capability up on the terminal that term loads once per name, so repeated calls for one
// entry share one description. An empty optional means that the entry cannot supply the capability
// in the result type A, which is deduced from c.
template <class A>
std::optional<A> get(const char* entry, const tb::Capability<A>& c) {
  return ti::getCapability(term(entry), c);
}

// The commands of an output, joined, and their lines-affected counts.
String texts(const tb::TermOutput& o) {
  String s;
  // Either alternative adds just its text: the counts are dropped, and padding markers such as
  // $<5> stay in as written. Tests that check a count read pieces() themselves.
  o.forEachPiece([&s](const tb::TermOutputType& p) {
    s += std::holds_alternative<tb::TOCmd>(p) ? std::get<tb::TOCmd>(p).text
                                              : std::get<tb::TOStr>(p).text;
  });
  return s;
}

TEST(Cursor, SizeAndMargins) {
  // LINES and COLUMNS are taken out of the environment before the tests, and entries are loaded
  // with descriptor 1 on /dev/null, so the size of a real terminal cannot replace the 24 that the
  // entry states.
  EXPECT_EQ(get("t-both", ti::termLines()), std::optional<Int>(24));
  // The library supplies the size a description lacks (or gives as 0) when it loads it.
  EXPECT_EQ(get("t-newline", ti::termColumns()), std::optional<Int>(80));
  EXPECT_EQ(get("t-single", ti::termLines()), std::optional<Int>(24));
  EXPECT_EQ(get("t-both", ti::autoRightMargin()), std::optional<bool>(true));
  // A flag that the entry lacks reads as false, not as absent. A number can be absent, as
  // termColors is for this same entry.
  EXPECT_EQ(get("t-single", ti::autoRightMargin()), std::optional<bool>(false));
  EXPECT_EQ(get("vt100", ti::wraparoundGlitch()), std::optional<bool>(true));
  EXPECT_EQ(get("vt100", ti::autoLeftMargin()), std::optional<bool>(false));
}

TEST(Cursor, MoveByChoosesBetweenSingleAndCountedSteps) {
  struct Case {
    const char* entry;
    Int n;
    std::optional<String> right;
  };
  // t-both has cuf1 and cuf: one step takes cuf1, 0 gives nothing, and 5 and -2 go through cuf.
  // t-single has only cuf1, repeated n times, so 3 gives three copies and -1 none. t-counted has
  // only cuf and sends the number even for 0 and 1.
  const std::vector<Case> cases = {
      {"t-both", 0, U""},           {"t-both", 1, U"\x1B[C"},     {"t-both", 5, U"\x1B[5C"},
      {"t-both", -2, U"\x1B[-2C"},  {"t-single", 3, U"\x1B[C\x1B[C\x1B[C"},
      {"t-single", 0, U""},         {"t-single", -1, U""},        {"t-counted", 0, U"\x1B[0C"},
      {"t-counted", 1, U"\x1B[1C"}, {"t-bare", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.n));
    auto right = get(c.entry, ti::moveRight<String>());
    // A mismatch ends the test here, so c.right is dereferenced below only when it holds a value.
    ASSERT_EQ(right.has_value(), c.right.has_value());
    if (right) {
      EXPECT_EQ((*right)(c.n), *c.right);
    }
  }
  // A plain line feed is no single step down: "cud" alone, or absent without it.
  EXPECT_EQ((*get("t-both", ti::moveDown<String>()))(1), U"\x1B[1B");
  // The entry's cud1 is a line feed and it has no cud, which leaves moveDown nothing to use;
  // cursorDown1 still returns the cud1 text as it stands.
  EXPECT_FALSE(get("t-counted", ti::moveDown<String>()));
  EXPECT_EQ((*get("t-counted", ti::cursorDown1<String>())), U"\n");
  // A padded "cud1" is no single step either, even as output.
  EXPECT_FALSE(get("t-single", ti::moveDown<tb::TermOutput>()));
  EXPECT_TRUE(get("t-single", ti::cursorDown1<tb::TermOutput>()));
  // Steps as output carry lines affected 1 each.
  auto up = *get("t-single", ti::moveUp<tb::TermOutput>());
  auto pieces = up(2).pieces();
  // A repeated step stays two commands instead of one joined text. The assertion also keeps the
  // index 1 below within range.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(std::get<tb::TOCmd>(pieces[1]), (tb::TOCmd{1, U"\x1B[A"}));
}

TEST(Cursor, NewlineFallsBack) {
  EXPECT_EQ(get("t-both", ti::newline<String>()), std::optional<String>(U"\r\n"));       // cr, ind
  // The entry has neither nel nor ind, so cr is followed by cud1.
  EXPECT_EQ(get("t-newline", ti::newline<String>()), std::optional<String>(U"\r\x1B[B"));  // cud1
  EXPECT_FALSE(get("t-counted", ti::newline<String>()));  // no cr
  // "ind" before "cud1", where they differ.
  EXPECT_EQ(get("t-index", ti::newline<String>()), std::optional<String>(U"\r\x1B" U"D"));
  // The literal is split because D is a hexadecimal digit: written in one piece, it would be read
  // as part of the \x1B escape.
  EXPECT_EQ(texts(*get("t-index", ti::newline<tb::TermOutput>())), U"\r\x1B" U"D");
  EXPECT_EQ(get("linux", ti::newline<String>()), std::optional<String>(U"\r\n"));
  // The expected text is the entry's own nel, so nothing here depends on what the system's
  // database holds for it.
  EXPECT_EQ(get("xterm-256color", ti::newline<String>()), get("xterm-256color", ti::tiGetStr(U"nel")));
}

TEST(Cursor, AddressingAndPaddingPerResultType) {
  auto cup = *get("t-both", ti::cursorAddress<String>());
  // The %i in cup adds one to both parameters, so the zero-based row 3 and column 7 go out as 4;8.
  // The column and row commands below do the same: 4 becomes 5 and 9 becomes 10.
  EXPECT_EQ(cup(ti::Point{3, 7}), U"\x1B[4;8H");
  EXPECT_EQ((*get("t-both", ti::columnAddress<String>()))(4), U"\x1B[5G");
  EXPECT_EQ((*get("t-both", ti::rowAddress<String>()))(9), U"\x1B[10d");
  EXPECT_EQ(get("t-both", ti::cursorHome<String>()), std::optional<String>(U"\x1B[H"));
  EXPECT_FALSE(get("t-both", ti::cursorToLL<String>()));
  // vt100's "cup" holds padding: absent as a string, present as output.
  EXPECT_FALSE(get("vt100", ti::cursorAddress<String>()));
  auto out = *get("vt100", ti::cursorAddress<tb::TermOutput>());
  EXPECT_EQ(texts(out(ti::Point{0, 0})), U"\x1B[1;1H$<5>");
  EXPECT_FALSE(get("vt100", ti::cursorRight1<String>()));
  EXPECT_TRUE(get("vt100", ti::cursorRight1<tb::TermOutput>()));
}

TEST(Color, NumberingAndFallBack) {
  using ti::Color;
  EXPECT_EQ(ti::colorIntA(ti::Red), 1);
  EXPECT_EQ(ti::colorInt(ti::Red), 4);
  // The older numbering exchanges the red and blue bits of the ANSI one: Red goes from 1 to 4,
  // Yellow from 3 to 6 and Cyan from 6 to 3, while Green stays 2 and Magenta 5. ColorNumber(200)
  // passes through unchanged.
  const std::vector<std::pair<Color, Int>> older = {
      {ti::Black, 0}, {ti::Red, 4},     {ti::Green, 2}, {ti::Yellow, 6},         {ti::Blue, 1},
      {ti::Magenta, 5}, {ti::Cyan, 3}, {ti::White, 7}, {ti::ColorNumber(200), 200}};
  for (const auto& [c, n] : older) EXPECT_EQ(ti::colorInt(c), n) << platform::utf8(platform::show(c));
  // setaf and setab take the ANSI numbers: Red is 1 and gives 31, Cyan is 6 and gives 46.
  EXPECT_EQ((*get("t-both", ti::setForegroundColor<String>()))(ti::Red), U"\x1B[31m");
  EXPECT_EQ((*get("t-both", ti::setBackgroundColor<String>()))(ti::Cyan), U"\x1B[46m");
  // "setaf" with padding and "setf": the older one as a string, "setaf" as output.
  EXPECT_EQ((*get("t-single", ti::setForegroundColor<String>()))(ti::Red), U"\x1B[14m");
  EXPECT_EQ(texts((*get("t-single", ti::setForegroundColor<tb::TermOutput>()))(ti::Red)),
            U"\x1B[31m$<1>");
  // The entry has setb but no setab, so Cyan is sent as 3 in the older numbering and gives 43,
  // where setab of t-both gave 46.
  EXPECT_EQ((*get("t-single", ti::setBackgroundColor<String>()))(ti::Cyan), U"\x1B[43m");
  // The 1 in front belongs to the setf command itself and the parameter 200 follows it, hence
  // 1200.
  EXPECT_EQ((*get("t-single", ti::setForegroundColor<String>()))(ti::ColorNumber(200)),
            U"\x1B[1200m");
  EXPECT_FALSE(get("t-bare", ti::setForegroundColor<String>()));
  EXPECT_EQ(get("t-both", ti::termColors()), std::optional<Int>(8));
  EXPECT_FALSE(get("t-single", ti::termColors()));
}

TEST(Color, WithColorNeedsBothCommands) {
  auto blue = *get("t-both", ti::withForegroundColor<tb::TermOutput>());
  auto pieces = blue(ti::Blue, ti::termText(U"x")).pieces();
  // The colour command, the text and the closing op remain three separate pieces.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(texts(blue(ti::Blue, ti::termText(U"x"))), U"\x1B[34mx\x1B[39;49m");
  EXPECT_EQ((*get("t-both", ti::withBackgroundColor<String>()))(ti::Green, U"y"),
            U"\x1B[42my\x1B[39;49m");
  EXPECT_FALSE(get("t-counted", ti::withForegroundColor<String>()));  // "setaf" without "op"
}

TEST(Color, ShowAndOrder) {
  EXPECT_EQ(platform::show(ti::White), U"White");
  EXPECT_EQ(platform::show(ti::ColorNumber(-1)), U"ColorNumber (-1)");
  String s;
  // Precedence 11 is that of a function argument, so the value gets parentheses around it; as a
  // list element below it gets none.
  platform::showsPrec(11, ti::ColorNumber(5), s);
  EXPECT_EQ(s, U"(ColorNumber 5)");
  EXPECT_EQ(platform::show(std::vector<ti::Color>{ti::Red, ti::ColorNumber(2)}),
            U"[Red,ColorNumber 2]");
  // Named colours sort before numbered ones whatever the number, and numbered ones compare by
  // value, so 3 comes before 10.
  EXPECT_LT(ti::White, ti::ColorNumber(0));
  EXPECT_LT(ti::ColorNumber(3), ti::ColorNumber(10));
  EXPECT_LT(ti::Black, ti::Red);
  EXPECT_EQ(ti::ColorNumber(4), ti::ColorNumber(4));
  // Equality goes by the kind of colour, not by the number sent: colorIntA(Red) is 1, yet Red and
  // ColorNumber(1) differ.
  EXPECT_NE(ti::Red, ti::ColorNumber(1));
}

TEST(Edit, ClearingCommands) {
  auto clear = *get("t-both", ti::clearScreen());
  auto cmd = std::get<tb::TOCmd>(clear(24).pieces()[0]);
  // The argument 24 becomes the lines-affected count. It matters because the * in $<2*> multiplies
  // the delay by that count: 2 ms times 24 lines is 48 ms.
  EXPECT_EQ(cmd, (tb::TOCmd{24, U"\x1B[H\x1B[2J$<2*>"}));
  EXPECT_EQ(texts((*get("t-both", ti::clearEOS()))(1)), U"\x1B[J");
  EXPECT_FALSE(get("t-bare", ti::clearEOS()));
  EXPECT_FALSE(get("t-both", ti::clearEOL<String>()));  // padded
  EXPECT_TRUE(get("t-both", ti::clearEOL<tb::TermOutput>()));
  EXPECT_EQ(get("t-both", ti::clearBOL<String>()), std::optional<String>(U"\x1B[1K"));
}

TEST(Keys, KeyStrings) {
  EXPECT_EQ(get("t-both", ti::keyUp()), std::optional<String>(U"\x1BOA"));
  EXPECT_EQ(get("t-both", ti::keyBackspace()), std::optional<String>(U"\x7F"));
  EXPECT_FALSE(get("t-both", ti::keyDeleteChar()));  // padded
  EXPECT_FALSE(get("t-both", ti::keyEnter()));       // cancelled
  EXPECT_FALSE(get("t-both", ti::keyHome()));
  EXPECT_EQ(get("t-both", ti::functionKey(0)), std::optional<String>(U"\x1BOy"));
  EXPECT_EQ(get("t-both", ti::functionKey(1)), std::optional<String>(U"\x1BOP"));
  EXPECT_EQ(get("t-both", ti::functionKey(12)), std::optional<String>(U"\x1B[24~"));
  // A negative key number names no capability and gives an absent result instead of an error.
  EXPECT_FALSE(get("t-both", ti::functionKey(-1)));
  EXPECT_EQ(get("t-both", ti::keypadOn<String>()), std::optional<String>(U"\x1B[?1h"));
  EXPECT_EQ(get("t-both", ti::keypadOff<String>()), std::optional<String>(U"\x1B[?1l"));
  // The real entries: the same text as the database.
  for (const char* e : {"xterm-256color", "vt100", "linux", "screen"}) {
    // Optionals are compared, so a key that an entry lacks passes as absent on both sides.
    EXPECT_EQ(get(e, ti::keyLeft()), get(e, ti::tiGetStr(U"kcub1"))) << e;
    EXPECT_EQ(get(e, ti::keyPageDown()), get(e, ti::tiGetStr(U"knp"))) << e;
  }
}

TEST(Effects, SetAttributesThroughSgrOrTheSingleCommands) {
  ti::Attributes boldDim = ti::defaultAttributes;
  boldDim.boldAttr = boldDim.dimAttr = true;
  auto sgr = *get("t-both", ti::setAttributes<String>());
  // With nothing set, sgr still sends its 0; the fall-back to single commands sends nothing in
  // that case.
  EXPECT_EQ(sgr(ti::defaultAttributes), U"\x1B[0m");
  // The entry's sgr tests parameter 5 before 6, so the 2 for dim precedes the 1 for bold.
  EXPECT_EQ(sgr(boldDim), U"\x1B[0;2;1m");  // dim is parameter 5, bold 6
  // No "sgr": the single commands in the fall-back order (bold before dim).
  ti::Attributes ulBoldDim = boldDim;
  ulBoldDim.underlineAttr = true;
  auto single = *get("t-single", ti::setAttributes<String>());
  EXPECT_EQ(single(ulBoldDim), U"\x1B[4m\x1B[1m\x1B[2m");
  EXPECT_EQ(single(ti::defaultAttributes), U"");
  // Nothing at all: present, and empty.
  EXPECT_EQ((*get("t-bare", ti::setAttributes<String>()))(ulBoldDim), U"");
  EXPECT_EQ((*get("t-bare", ti::withAttributes<String>()))(ulBoldDim, U"x"), U"x");
  // A padded "sgr": the fall-back as a string, "sgr" as output.
  ti::Attributes standout = ti::defaultAttributes;
  standout.standoutAttr = standout.boldAttr = true;
  // The entry has no smso and its bold is padded too, so no usable command is left for the string
  // form.
  EXPECT_EQ((*get("t-newline", ti::setAttributes<String>()))(standout), U"");  // bold padded
  // This sgr reads parameter 1 alone: standout yields the 7, and the bold request leaves no trace.
  EXPECT_EQ(texts((*get("t-newline", ti::setAttributes<tb::TermOutput>()))(standout)),
            U"\x1B[7m$<2>");
  // The text is closed with sgr0, which is \E[m in this entry.
  EXPECT_EQ((*get("t-both", ti::withAttributes<String>()))(boldDim, U"x"), U"\x1B[0;2;1mx\x1B[m");
}

TEST(Effects, WrappersAndBells) {
  EXPECT_FALSE(get("t-single", ti::withStandout<String>()));  // "smso" without "rmso"
  EXPECT_EQ((*get("t-both", ti::withStandout<String>()))(U"x"), U"\x1B[7mx\x1B[27m");
  EXPECT_EQ((*get("t-counted", ti::withUnderline<String>()))(U"x"), U"\x1B[4mx\x1B[24m");
  EXPECT_FALSE(get("t-newline", ti::withUnderline<String>()));  // no "rmul"
  // "bold" then "sgr0"; without "sgr0" nothing after; without a usable "bold" absent, also
  // with "sgr0".
  EXPECT_EQ((*get("t-single", ti::withBold<String>()))(U"x"), U"\x1B[1mx\x1B[0m");
  EXPECT_EQ((*get("t-counted", ti::withBold<String>()))(U"x"), U"\x1B[1mx");
  EXPECT_FALSE(get("t-newline", ti::withBold<String>()));  // "bold" holds padding
  EXPECT_FALSE(get("t-bare", ti::withBold<tb::TermOutput>()));
  // A missing sgr0 gives an empty string, not an absent capability, in line with withBold on the
  // same entry, which adds nothing after the text.
  EXPECT_EQ(get("t-counted", ti::allAttributesOff<String>()), std::optional<String>(U""));
  EXPECT_EQ(get("t-both", ti::allAttributesOff<String>()), std::optional<String>(U"\x1B[m"));
  EXPECT_EQ(get("t-both", ti::bell<String>()), std::optional<String>(U"\a"));
  auto flash = *get("t-both", ti::visualBell());
  // The whole flash is one command with a count of 1, its pause marker kept between the two
  // halves.
  EXPECT_EQ(std::get<tb::TOCmd>(flash.pieces()[0]), (tb::TOCmd{1, U"\x1B[?5h$<100/>\x1B[?5l"}));
  EXPECT_FALSE(get("t-single", ti::visualBell()));
  EXPECT_EQ(get("t-both", ti::enterUnderlineMode<String>()), std::optional<String>(U"\x1B[4m"));
  EXPECT_EQ(get("t-both", ti::reverseOn<String>()), std::optional<String>(U"\x1B[7m"));
  EXPECT_FALSE(get("t-both", ti::protectedOn<String>()));
}

}  // namespace foundry::tables_test
