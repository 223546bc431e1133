// Boxes: sizes of the combinators, rendering with every alignment, paragraphs, display and
// parse, and boxes nested deeply on a small stack.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/system/handle.hpp>

#include "Text/PrettyPrint/Boxes.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry {
namespace tpb = text_prettyprint_boxes;
using platform::Int;
using platform::String;
using tpb::Box;

namespace {

// Collects the whole range that `renderBox` gives, so that a test can index it or compare it at
// once. It must get a box with few rows, since each row becomes a stored string.
std::vector<String> lines(const Box& b) {
  return platform::collect<std::vector<String>>(tpb::renderBox(b));
}

}  // namespace

TEST(Boxes, SizesOfCombinators) {
  Box ab = tpb::text(U"ab"), cd = tpb::text(U"cd");
  // `rendered` is both the expected text and the label printed when a size check fails, so it
  // should differ enough between cases to identify one.
  struct Case {
    Box b;
    Int rows, cols;
    String rendered;
  };
  // Each line ends in a newline, so no rows give "" while one row of no columns gives "\n". Widths
  // add up with their signs: "abc" beside `emptyBox(0, -2)` is 3 - 2 = 1 column wide and keeps
  // "a". In the same way a move by -1 shrinks "ab" to one column: `moveLeft` keeps the left
  // character, `moveRight` the right one. With `hsep(1, ...)` the gap counts too: 2 + 1 + 2 = 5
  // columns.
  const Case cases[] = {
      {tpb::hcat(tpb::top, std::vector<Box>{}), 0, 0, U""},
      {tpb::vcat(tpb::top, std::vector<Box>{}), 0, 0, U""},
      {tpb::text(U""), 1, 0, U"\n"},
      {tpb::char_(U'\n'), 1, 1, U"\n\n"},
      {tpb::appendSpaced(ab, cd), 1, 5, U"ab cd\n"},
      {tpb::append(ab, cd), 1, 4, U"abcd\n"},
      {tpb::aboveSpaced(ab, cd), 3, 2, U"ab\n  \ncd\n"},
      {tpb::above(ab, cd), 2, 2, U"ab\ncd\n"},
      {tpb::hcat(tpb::top, std::vector<Box>{tpb::emptyBox(2, 3), tpb::text(U"x")}), 2, 4,
       U"   x\n    \n"},
      {tpb::vcat(tpb::left, std::vector<Box>{tpb::emptyBox(2, 3), tpb::text(U"x")}), 3, 3,
       U"   \n   \nx  \n"},
      {tpb::hcat(tpb::top, std::vector<Box>{tpb::text(U"abc"), tpb::emptyBox(0, -2)}), 1, 1,
       U"a\n"},
      {tpb::moveRight(2, ab), 1, 4, U"  ab\n"},
      {tpb::moveLeft(1, ab), 1, 3, U"ab \n"},
      {tpb::moveUp(1, ab), 2, 2, U"ab\n  \n"},
      {tpb::moveDown(1, ab), 2, 2, U"  \nab\n"},
      {tpb::moveLeft(-1, ab), 1, 1, U"a\n"},
      {tpb::moveRight(-1, ab), 1, 1, U"b\n"},
      {tpb::hsep(1, tpb::bottom, std::vector<Box>{ab, tpb::aboveSpaced(cd, cd)}), 3, 5,
       U"   cd\n     \nab cd\n"},
      {tpb::vsep(1, tpb::right, std::list<Box>{ab, tpb::char_(U'x')}), 3, 2, U"ab\n  \n x\n"},
      {tpb::punctuateH(tpb::top, tpb::char_(U'|'), std::vector<Box>{ab}), 1, 2, U"ab\n"},
      {tpb::punctuateH(tpb::top, tpb::char_(U'|'), std::vector<Box>{ab, cd, ab}), 1, 8,
       U"ab|cd|ab\n"},
      {tpb::punctuateV(tpb::left, tpb::char_(U'-'), std::vector<Box>{ab, cd}), 3, 2,
       U"ab\n- \ncd\n"},
      {Box(U"hi"), 1, 2, U"hi\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.b.rows, c.rows) << platform::utf8(c.rendered);
    EXPECT_EQ(c.b.cols, c.cols) << platform::utf8(c.rendered);
    EXPECT_EQ(tpb::render(c.b), c.rendered);
  }
  // Sizes wrap: the sum of the greatest widths does not overflow into undefined behaviour.
  Int big = INT64_MAX;
  // Only `cols` is read: INT64_MAX + 1 comes round to INT64_MIN.
  EXPECT_EQ(tpb::append(tpb::emptyBox(0, big), tpb::emptyBox(0, 1)).cols, INT64_MIN);
}

TEST(Boxes, Rendering) {
  EXPECT_EQ(tpb::render(tpb::nullBox), U"");
  EXPECT_EQ(tpb::render(tpb::emptyBox(2, 3)), U"   \n   \n");
  EXPECT_EQ(tpb::render(tpb::text(U"hello")), U"hello\n");
  // The box's own size rules, not its content's: "hello" is cut to 3 columns and a blank second
  // row is added.
  EXPECT_EQ(tpb::render(Box(2, 3, tpb::Text(U"hello"))), U"hel\n   \n");
  EXPECT_EQ(lines(Box(0, 4, tpb::Blank())).size(), 0u);
  // With no columns the 3 rows still come out, as empty strings; with no rows, as above, nothing
  // does.
  EXPECT_EQ(lines(Box(3, 0, tpb::Text(U"ab"))), (std::vector<String>{U"", U"", U""}));
  EXPECT_EQ(tpb::render(Box(2, 3, tpb::Row({}))), U"   \n   \n");
  // A negative row count renders like zero.
  EXPECT_EQ(tpb::render(Box(-1, 3, tpb::Blank())), U"");
  Box a = tpb::text(U"a"), abcd = tpb::text(U"abcd");
  // One character in 4 columns leaves 3 blanks, which cannot be halved: `center1` puts 1 before
  // and 2 after, `center2` the reverse.
  EXPECT_EQ(lines(tpb::vcat(tpb::center1, std::vector<Box>{a, abcd}))[0], U" a  ");
  EXPECT_EQ(lines(tpb::vcat(tpb::center2, std::vector<Box>{a, abcd}))[0], U"  a ");
  // A part of a row is rendered at the row's height; of a column at the column's width.
  EXPECT_EQ(tpb::render(Box(2, 4, tpb::Row({tpb::text(U"ab"), tpb::text(U"cd")}))),
            U"abcd\n    \n");
  // At width 1 the first part adds no line, having no rows, "ab" and "cd" are cut to "a" and "c",
  // and the third row is filled with a blank.
  EXPECT_EQ(
      tpb::render(Box(3, 1, tpb::Col({tpb::emptyBox(0, 5), tpb::text(U"ab"), tpb::text(U"cd")}))),
      U"a\nc\n \n");
  // Lines come on demand.
  auto rs = tpb::renderBox(tpb::emptyBox(INT64_MAX, 2));
  // Takes just the first line. Collecting this box with `lines` would never finish.
  EXPECT_EQ(*rs.begin(), U"  ");
}

TEST(Boxes, PrintBoxWritesTheRendering) {
  ::testing::internal::CaptureStdout();
  // Width counts characters, not UTF-8 bytes: the accented letter takes one column, so the text is
  // 2 wide and the lines below it are padded to 2.
  tpb::printBox(tpb::aboveSpaced(tpb::text(U"\u00e9a"), tpb::char_(U'b')));
  // Flushed before the capture is read, so that no output is still waiting in the handle's buffer.
  platform::hFlush(platform::stdout_());
  // The literal is split because a hex escape takes in every hex digit after it, and the letter a
  // is one.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\xc3\xa9" "a\n  \nb \n");
}

TEST(Boxes, AlignTake) {
  using tpb::alignTake;
  String ab = U"ab", abc = U"abc", abcdef = U"abcdef";
  // The centre results fit halving both width and text, with AlignCenter1 giving the odd unit to
  // the front half. Width 5 splits into 3 and 2 and "ab" into 1 and 1, so 2 blanks go before and 1
  // after. At width 6 the odd unit is in "abc" instead, split 2 and 1, and the lean turns round: 1
  // blank before, 2 after.
  EXPECT_EQ(alignTake(tpb::AlignCenter1, U' ', 5, ab), U"  ab ");
  EXPECT_EQ(alignTake(tpb::AlignCenter2, U' ', 5, ab), U" ab  ");
  EXPECT_EQ(alignTake(tpb::AlignCenter1, U' ', 6, abc), U" abc  ");
  EXPECT_EQ(alignTake(tpb::AlignCenter2, U' ', 6, abc), U"  abc ");
  EXPECT_EQ(alignTake(tpb::AlignFirst, U' ', 3, abcdef), U"abc");
  // Cutting follows the same halves: 3 splits into 2 and 1, so the last 2 of "abc" join the first
  // 1 of "def".
  EXPECT_EQ(alignTake(tpb::AlignCenter1, U' ', 3, abcdef), U"bcd");
  EXPECT_EQ(alignTake(tpb::AlignCenter2, U' ', 3, abcdef), U"cde");
  EXPECT_EQ(alignTake(tpb::AlignLast, U' ', 3, abcdef), U"def");
  for (tpb::Alignment a : {tpb::AlignFirst, tpb::AlignCenter1, tpb::AlignCenter2, tpb::AlignLast}) {
    EXPECT_EQ(alignTake(a, U' ', 0, ab), U"");
    EXPECT_EQ(alignTake(a, U' ', -3, ab), U"");
    // The two shares must add up to n for negative and odd n as well. INT64_MAX is included
    // because rounding up by way of n + 1 would overflow.
    for (Int n : {Int{-3}, Int{0}, Int{5}, Int{6}, INT64_MAX})
      EXPECT_EQ(tpb::shareBefore(a, n) + tpb::shareAfter(a, n), n);
  }
  // Half of -3 is -1.5: the front share rounds up to -1 and the back share down to -2. Division
  // that truncates toward zero would give -1 for both and lose a unit.
  EXPECT_EQ(tpb::shareBefore(tpb::AlignCenter1, -3), -1);
  EXPECT_EQ(tpb::shareAfter(tpb::AlignCenter1, -3), -2);
  EXPECT_EQ(tpb::padTake(U'.', 4, ab), U"ab..");
  EXPECT_EQ(tpb::padTake(U'.', 1, ab), U"a");
}

TEST(Boxes, Flow) {
  using V = std::vector<String>;
  // "aaaa bbbbb" is 4 + 1 + 5 = 10, an exact fit; " cc" would make 13, so it starts a new line.
  EXPECT_EQ(tpb::flow(10, U"aaaa bbbbb cc"), (V{U"aaaa bbbbb", U"cc"}));
  EXPECT_EQ(tpb::flow(5, U"a b c d e f g"), (V{U"a b c", U"d e f", U"g"}));
  // A word wider than the line is cut, not carried over: "def" is dropped.
  EXPECT_EQ(tpb::flow(3, U"abcdef gh"), (V{U"abc", U"gh"}));
  EXPECT_TRUE(tpb::flow(5, U"").empty());
  EXPECT_TRUE(tpb::flow(5, U" \t\n\u3000").empty());
  EXPECT_EQ(tpb::flow(20, U"a\n\nb   c"), (V{U"a b c"}));
  // At width 0 each word still gets its own line, cut to nothing.
  EXPECT_EQ(tpb::flow(0, U"a b"), (V{U"", U""}));
  EXPECT_EQ(tpb::flow(20, U"a\u00a0b\u2003c\u200bd"), (V{U"a b c\u200bd"}));  // U+200B is no space

  Box p = tpb::para(tpb::left, 20, U"ab cd");
  EXPECT_EQ(p.rows, 1);
  // The width is that of the longest line, 5, not the 20 allowed.
  EXPECT_EQ(p.cols, 5);
  EXPECT_EQ(tpb::render(tpb::para(tpb::center1, 10, U"aaaa bbbbb cc")),
            U"aaaa bbbbb\n    cc    \n");
  Box none = tpb::para(tpb::left, 10, U"  ");
  EXPECT_EQ(none.rows, 0);
  EXPECT_EQ(none.cols, 0);

  // Width 5 flows to three lines, "a b c", "d e f" and "g", dealt out two to a column. The last
  // column is only as wide as its own text but is filled up to 2 rows.
  std::vector<Box> cs = tpb::columns(tpb::left, 5, 2, U"a b c d e f g");
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].rows, 2);
  EXPECT_EQ(cs[0].cols, 5);
  EXPECT_EQ(tpb::render(cs[0]), U"a b c\nd e f\n");
  EXPECT_EQ(cs[1].cols, 1);
  EXPECT_EQ(tpb::render(cs[1]), U"g\n \n");
  EXPECT_EQ(tpb::render(tpb::hsep(2, tpb::top, cs)), U"a b c  g\nd e f   \n");
  // A height below 1 would give endless empty groups: an error, unless there is no word.
  EXPECT_TRUE(tpb::columns(tpb::left, 5, 0, U" ").empty());
  EXPECT_THROW_TEXT(tpb::columns(tpb::left, 5, 0, U"a"), platform::ErrorCall,
                    U"columns: height must be positive");
  EXPECT_THROW_TEXT(tpb::columns(tpb::left, 5, -2, U"a"), platform::ErrorCall,
                    U"columns: height must be positive");
}

TEST(Boxes, DisplayAndParse) {
  using platform::show;
  EXPECT_EQ(show(Box(1, 2, tpb::Blank())), U"Box {rows = 1, cols = 2, content = Blank}");
  // A negative number in a record field is shown without parentheses.
  EXPECT_EQ(show(Box(-1, 0, tpb::Blank())), U"Box {rows = -1, cols = 0, content = Blank}");
  String sub = show(tpb::SubBox(tpb::AlignFirst, tpb::AlignLast, tpb::nullBox));
  EXPECT_EQ(sub, U"SubBox AlignFirst AlignLast (Box {rows = 0, cols = 0, content = Blank})");
  EXPECT_EQ(show(tpb::text(U"a\"")), U"Box {rows = 1, cols = 2, content = Text \"a\\\"\"}");
  EXPECT_EQ(show(tpb::Row({tpb::nullBox, tpb::char_(U'x')})),
            U"Row [Box {rows = 0, cols = 0, content = Blank},Box {rows = 1, cols = 1, content = "
            U"Text \"x\"}]");
  EXPECT_EQ(show(tpb::Col({})), U"Col []");
  String out;
  // Precedence 11 is that of a constructor's argument: a value with fields gets parentheses there,
  // a bare `Blank` does not.
  platform::showsPrec(11, tpb::Text(U"x"), out);
  EXPECT_EQ(out, U"(Text \"x\")");
  out.clear();
  platform::showsPrec(11, tpb::Blank(), out);
  EXPECT_EQ(out, U"Blank");
  out.clear();
  platform::showsPrec(11, tpb::nullBox, out);
  EXPECT_EQ(out, U"(Box {rows = 0, cols = 0, content = Blank})");
  // One shown `nullBox` is 41 characters. After the opening bracket it fills indexes 1 to 41, so
  // its closing brace is at 41 and the comma follows with no space.
  EXPECT_EQ(show(std::vector<Box>{tpb::nullBox, tpb::nullBox}).find(U"},Box"), 41u);
  EXPECT_EQ(show(std::vector<tpb::Alignment>{tpb::AlignCenter1, tpb::AlignLast}),
            U"[AlignCenter1,AlignLast]");

  EXPECT_EQ(platform::readMaybe<tpb::Alignment>(U"(AlignCenter2)"), tpb::AlignCenter2);
  EXPECT_EQ(platform::readMaybe<tpb::Alignment>(U" ((AlignFirst)) "), tpb::AlignFirst);
  EXPECT_EQ(platform::readMaybe<tpb::Alignment>(U"AlignLast"), tpb::AlignLast);
  EXPECT_EQ(platform::readMaybe<std::vector<tpb::Alignment>>(U"[AlignFirst, (AlignCenter1)]"),
            (std::vector<tpb::Alignment>{tpb::AlignFirst, tpb::AlignCenter1}));
  // Neither the names of the alignment values nor a wrong case, an extra character or an open
  // parenthesis is accepted.
  for (const char32_t* bad : {U"center2", U"top", U"AlignFirst2", U"(AlignLast", U"alignFirst"})
    EXPECT_FALSE(platform::readMaybe<tpb::Alignment>(bad)) << platform::utf8(bad);
}

TEST(Boxes, DeepNestingOnSmallStack) {
  platform::testing::onSmallStack([] {
    // Placed, stacked and put side by side, 10^5 levels deep.
    Box b = tpb::text(U"x");
    // The first step widens the box from 1 to 3 columns. Later steps add a level but keep the size
    // at 1 by 3, as `nullBox` adds 0 rows and 0 columns, so the expected rendering does not depend
    // on the depth.
    for (int i = 0; i < 100'000; ++i) {
      switch (i % 3) {
        case 0:
          b = tpb::alignHoriz(tpb::center1, 3, b);
          break;
        case 1:
          b = tpb::above(b, tpb::nullBox);
          break;
        default:
          b = tpb::append(tpb::nullBox, b);
          break;
      }
    }
    EXPECT_EQ(b.cols, 3);
    EXPECT_EQ(b.rows, 1);
    EXPECT_EQ(tpb::render(b), U" x \n");
    // Showing has to visit each level, so this also checks that `show` does not use up the stack.
    EXPECT_GT(platform::show(b).size(), 100'000u);
    Box c = b;  // shared, released twice: once per owner
    b = tpb::nullBox;
  });
}
}  // namespace foundry
