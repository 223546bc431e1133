/*
 * Checks the text show gives for numbers, compound values, strings and doubles, then the UTF-8
 * conversion through which those results are read. The helper s turns a String of code points into
 * bytes, so expectations can be plain literals. showsPrec also takes the precedence of the
 * surrounding context and writes into out, which is cleared before it is used again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <platform/core/show.hpp>

namespace foundry::show_test {

using namespace platform;

namespace {
std::string s(const String& x) { return utf8(x); }
}  // namespace

TEST(Show, IntegersParenthesiseNegativesAboveSix) {
  EXPECT_EQ(s(show(Int{-5})), "-5");
  String out;
  showsPrec(11, Int{-5}, out);
  EXPECT_EQ(s(out), "(-5)");
  out.clear();
  showsPrec(11, Word64{5}, out);
  EXPECT_EQ(s(out), "5");
  // The smallest Int has no positive counterpart, so printing a minus sign and then the negated
  // value would overflow.
  EXPECT_EQ(s(show(std::numeric_limits<Int>::min())), "-9223372036854775808");
}

TEST(Show, CompoundForms) {
  EXPECT_EQ(s(show(std::pair{Int{1}, Int{-2}})), "(1,-2)");
  EXPECT_EQ(s(show(std::vector<Int>{1, -2, 3})), "[1,-2,3]");
  // Just shows its argument as a function argument, hence the parentheses; pairs and lists above
  // need none.
  EXPECT_EQ(s(show(Just(Int{-2}))), "Just (-2)");
  EXPECT_EQ(s(show(std::optional<Int>())), "Nothing");
  EXPECT_EQ(s(show(Either<Int, bool>(Right(true)))), "Right True");
  EXPECT_EQ(s(show(std::tuple{Int{1}, true, unit})), "(1,True,())");
  EXPECT_EQ(s(show(std::vector<Char>{U'a', U'b'})), "\"ab\"");
}

// The empty escape \& keeps a numeric or named escape from running into the next character: \233
// before 1 would read as \2331, and \SO before H as \SOH, which is U+0001.
TEST(Show, StringEscapes) {
  struct Case {
    String in;
    std::string out;
  } cases[] = {
      {U"a\nb", R"("a\nb")"},
      {U"q\"", R"("q\"")"},
      {U"\\", R"("\\")"},
      {U"\x7f", R"("\DEL")"},
      {U"\u00e9", R"("\233")"},
      {U"\u00e9"
       U"1",
       R"("\233\&1")"},
      {U"\x0eH", R"("\SO\&H")"},
      {U"\x01", R"("\SOH")"},
      {U"'", R"("'")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(s(show(c.in)), c.out);
  }
  // Only the enclosing kind of quote is escaped, the reverse of the string rows above.
  EXPECT_EQ(s(show(Char{U'\''})), R"('\'')");
  EXPECT_EQ(s(show(Char{U'"'})), R"('"')");
  EXPECT_EQ(s(show(Char{U'\t'})), R"('\t')");
}

// Plain decimals run from 0.1 up to, but not including, 10^7; outside that range the exponent form
// is used, so 0.01 gives 1.0e-2.
TEST(Show, Doubles) {
  struct Case {
    double in;
    std::string out;
  } cases[] = {
      {1.0, "1.0"},         {0.1, "0.1"},           {0.01, "1.0e-2"}, {1234567.0, "1234567.0"},
      {1.0e7, "1.0e7"},     {0.0, "0.0"},           {-0.0, "-0.0"},   {-1.5, "-1.5"},
      {123.456, "123.456"}, {1.0e-300, "1.0e-300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(s(show(c.in)), c.out);
  }
  EXPECT_EQ(s(show(std::numeric_limits<double>::infinity())), "Infinity");
  EXPECT_EQ(s(show(std::nan(""))), "NaN");
  String out;
  showsPrec(7, -1.5, out);
  EXPECT_EQ(s(out), "(-1.5)");
}

TEST(Utf8, RoundTripsAndReplacesMalformed) {
  String text = U"a\u00e9\u20ac\U0001F600";
  EXPECT_EQ(utf8(text), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  EXPECT_EQ(fromUtf8(utf8(text)), text);
  // The byte 0xFF never occurs in UTF-8; it becomes one U+FFFD and decoding goes on with the a.
  EXPECT_EQ(fromUtf8("\xff"
                     "a"),
            String(U"\uFFFDa"));
}

}  // namespace foundry::show_test
