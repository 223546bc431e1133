// The text forms: digits, the exponent and fixed layouts, formatScientific, the display form and
// the two builders, which must all write the same text.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "expect_throw.hpp"
#include "stack_depth.hpp"
#include "text_forms.hpp"

namespace foundry::scientific_format_test {

namespace {

using data_scientific::fmtAsExponent;
using data_scientific::fmtAsFixed;
using data_scientific::toDecimalDigits;
using platform::Int;
using sci::num;
using sci::render;
using sci::S;
using sci::Sd;

constexpr auto E = platform::FloatFormat::Exponent;
constexpr auto F = platform::FloatFormat::Fixed;
constexpr auto G = platform::FloatFormat::Generic;

struct Case {
  const char32_t* value;
  platform::FloatFormat format;
  // Empty means that all digits are written. It differs from 0, which asks for rounding.
  std::optional<Int> decimals;
  const char* text;
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // All rows fail at the same source line, so the trace carries the value, the number of the
    // format and the decimals.
    SCOPED_TRACE(platform::utf8(c.value) + " " + std::to_string(static_cast<int>(c.format)) +
                 (c.decimals ? " " + std::to_string(*c.decimals) : std::string(" none")));
    EXPECT_EQ(render(c.format, c.decimals, num(c.value)), c.text);
  }
}

TEST(ToDecimalDigits, StripsZerosAndPlacesThePoint) {
  using V = std::vector<Int>;
  // The second part places the point before the first digit: digits d1 d2 ... with e stand for
  // 0.d1d2... x 10^e. Here 123.45 is 0.12345 x 10^3, and 0.05 on the next line is 0.5 x 10^-1.
  EXPECT_EQ(toDecimalDigits(S(12345, -2)), std::pair(V{1, 2, 3, 4, 5}, Int{3}));
  EXPECT_EQ(toDecimalDigits(S(5, -2)), std::pair(V{5}, Int{-1}));
  EXPECT_EQ(toDecimalDigits(S(1000, 0)), std::pair(V{1}, Int{4}));
  EXPECT_EQ(toDecimalDigits(S(1200, -5)), std::pair(V{1, 2}, Int{-1}));
  // Zero can't be stripped to an empty list: it keeps one digit 0, and its exponent is dropped.
  EXPECT_EQ(toDecimalDigits(S(0, 7)), std::pair(V{0}, Int{0}));
  // A negative coefficient gives negated digits; the formatters never pass one.
  EXPECT_EQ(toDecimalDigits(S(-125, -2)), std::pair(V{-1, -2, -5}, Int{1}));
  // The last digit is a zero and is stripped, but the point still counts all 30 digits.
  EXPECT_EQ(toDecimalDigits(Sd("123456789012345678901234567890", 0)).second, 30);
}

TEST(ToDecimalDigits, ExponentWrapsIn64Bits) {
  constexpr Int hi = std::numeric_limits<Int>::max();
  // 10 has two digits, so e is hi + 2. One step past the maximum is the minimum, and the second
  // step gives the minimum plus 1.
  EXPECT_EQ(toDecimalDigits(S(10, hi)).second, std::numeric_limits<Int>::min() + 1);
}

TEST(FmtAsExponent, Layouts) {
  struct C {
    std::vector<Int> ds;
    Int e;
    const char32_t* text;
  };
  // The exponent written is e - 1, because one digit moves in front of the point: 0.1234 x 10^3
  // becomes 1.234e2. A lone digit gets ".0" after it. The list {0} is treated as zero and ignores
  // e, but {0, 5} is laid out like any other digits and gives 0.5e0.
  for (const C& c : std::vector<C>{{{1, 2, 3, 4}, 3, U"1.234e2"},
                                   {{1, 2, 3, 4}, 0, U"1.234e-1"},
                                   {{5}, 1, U"5.0e0"},
                                   {{5}, -3, U"5.0e-4"},
                                   {{1, 2}, -20, U"1.2e-21"},
                                   {{0}, 7, U"0.0e0"},
                                   {{0}, -3, U"0.0e0"},
                                   {{0, 5}, 1, U"0.5e0"}}) {
    EXPECT_EQ(fmtAsExponent(c.ds, c.e), c.text);
  }
  // With no digit to put before the point there is no layout, so the call fails with this exact
  // text. The fixed form below does accept an empty list.
  EXPECT_THROW_TEXT(fmtAsExponent({}, 4), platform::ErrorCall,
                    U"formatScientific/doFmt/FFExponent: []");
}

TEST(FmtAsFixed, Layouts) {
  struct C {
    std::vector<Int> ds;
    Int e;
    const char32_t* text;
  };
  // For a positive e the first e digits go before the point, and zeros fill in when the digits run
  // out: 1234 with e = 6 gives 123400.0. Otherwise "0." is followed by -e zeros and then the
  // digits, so e = -2 gives 0.001234. The empty lists show the padding on its own.
  for (const C& c : std::vector<C>{{{1, 2, 3, 4}, 3, U"123.4"},
                                   {{1, 2, 3, 4}, 4, U"1234.0"},
                                   {{1, 2, 3, 4}, 6, U"123400.0"},
                                   {{5}, 1, U"5.0"},
                                   {{1, 2, 3, 4}, 0, U"0.1234"},
                                   {{1, 2, 3, 4}, -2, U"0.001234"},
                                   {{0}, 0, U"0.0"},
                                   {{0}, -1, U"0.00"},
                                   {{}, 0, U"0."},
                                   {{}, -2, U"0.00"},
                                   {{}, 3, U"000.0"}}) {
    EXPECT_EQ(fmtAsFixed(c.ds, c.e), c.text);
  }
}

TEST(FmtAs, AgreeWithTheFormatsWithoutDecimals) {
  for (auto x : {S(0, 0), S(5, -1), S(12345, -2), S(1, 10), S(7, -30), Sd("98765432109876543210", -3)}) {
    // Without decimals no rounding takes place, so splitting into digits and laying them out must
    // give the full text. The values are not negative, since the layouts take digits without a
    // sign.
    auto [ds, e] = toDecimalDigits(x);
    EXPECT_EQ(fmtAsExponent(ds, e), data_scientific::formatScientific(E, std::nullopt, x));
    EXPECT_EQ(fmtAsFixed(ds, e), data_scientific::formatScientific(F, std::nullopt, x));
  }
}

// The byte-string builder's table, through all three outputs.
TEST(FormatScientific, BuilderTable) {
  // Generic uses the fixed layout from 0.1 up to but not including 10^7, and the exponent layout
  // outside it. Ties go to the even digit: 0.5 gives 0, 1.5 and 2.5 both give 2, and 0.51 is past
  // the tie and gives 1. Exponent form keeps at least one decimal, so 0 decimals of 123.45 still
  // gives 1.2e2, while fixed form with 0 decimals drops the point. The sign stays when the digits
  // round away: -0.04 becomes -0.0.
  runCases({
      {U"0", G, {}, "0.0"},           {U"0", E, {}, "0.0e0"},
      {U"0", E, 0, "0.0e0"},          {U"0", E, 3, "0.000e0"},
      {U"0", F, 2, "0.00"},           {U"0", F, 0, "0"},
      {U"0e-7", G, {}, "0.0"},        {U"1", G, {}, "1.0"},
      {U"5", E, {}, "5.0e0"},         {U"0.5", E, {}, "5.0e-1"},
      {U"123.45", G, {}, "123.45"},   {U"123.45", E, {}, "1.2345e2"},
      {U"123.45", E, 0, "1.2e2"},     {U"123.45", E, 3, "1.234e2"},
      {U"9.96", E, 1, "1.0e1"},       {U"0.1", G, {}, "0.1"},
      {U"0.09", G, {}, "9.0e-2"},     {U"9999999", G, {}, "9999999.0"},
      {U"1e7", G, {}, "1.0e7"},       {U"1.5e7", G, {}, "1.5e7"},
      {U"1.5e7", G, 2, "1.50e7"},     {U"100", E, {}, "1.0e2"},
      {U"100", F, {}, "100.0"},       {U"100", F, 2, "100.00"},
      {U"0.00001", F, {}, "0.00001"}, {U"123.456", F, 2, "123.46"},
      {U"123.456", F, 0, "123"},      {U"0.96", F, 1, "1.0"},
      {U"9.96", F, 1, "10.0"},        {U"0.5", F, 0, "0"},
      {U"1.5", F, 0, "2"},            {U"2.5", F, 0, "2"},
      {U"0.51", F, 0, "1"},           {U"0.25", F, 1, "0.2"},
      {U"0.35", F, 1, "0.4"},         {U"0.251", F, 1, "0.3"},
      {U"0.05", F, {}, "0.05"},       {U"0.05", F, 1, "0.0"},
      {U"0.051", F, 1, "0.1"},        {U"0.05", F, 3, "0.050"},
      {U"-1.5", G, {}, "-1.5"},       {U"-0.04", F, 1, "-0.0"},
      {U"-0.5", F, 0, "-0"},
  });
}

// The lazy-text builder's and the string form's cases.
TEST(FormatScientific, TextTable) {
  // Generic chooses its layout from the value, whatever decimals are asked for: 0.05 with 3
  // decimals is 5.000e-2. A carry may lengthen the number, as 999.5 to 1000, or raise the
  // exponent, as 99999 to 1.0e5. A digit below the last place kept counts only through rounding:
  // 0.0046 at two decimals gives 0.00, but 0.0096 gives 0.01.
  runCases({
      {U"0", F, {}, "0.0"},
      {U"0", E, 2, "0.00e0"},
      {U"0", G, 2, "0.00"},
      {U"0.01", G, {}, "1.0e-2"},
      {U"12345678.9", G, {}, "1.23456789e7"},
      {U"123456.789", G, {}, "123456.789"},
      {U"1.2345", G, 2, "1.23"},
      {U"123456789", G, 2, "1.23e8"},
      {U"0.05", G, 1, "5.0e-2"},
      {U"0.05", G, 3, "5.000e-2"},
      {U"123.456", G, 1, "123.5"},
      {U"123", E, {}, "1.23e2"},
      {U"0.0012", E, {}, "1.2e-3"},
      {U"1e10", E, {}, "1.0e10"},
      {U"-5", E, {}, "-5.0e0"},
      {U"12345", E, {}, "1.2345e4"},
      {U"123.456", E, 2, "1.23e2"},
      {U"9.99", E, 1, "1.0e1"},
      {U"99999", E, 1, "1.0e5"},
      {U"0.5", E, 0, "5.0e-1"},
      {U"123.456", E, -3, "1.2e2"},
      {U"12345", E, 0, "1.2e4"},
      {U"1", E, 3, "1.000e0"},
      {U"0.000125", E, 1, "1.2e-4"},
      {U"0.000135", E, 1, "1.4e-4"},
      {U"1e-5", F, {}, "0.00001"},
      {U"1e10", F, {}, "10000000000.0"},
      {U"12345", F, {}, "12345.0"},
      {U"0.001", F, {}, "0.001"},
      {U"5", F, 2, "5.00"},
      {U"5", F, 0, "5"},
      {U"123.456", F, -3, "123"},
      {U"0.999", F, 2, "1.00"},
      {U"999.5", F, 0, "1000"},
      {U"999.96", F, 1, "1000.0"},
      {U"0.0456", F, 2, "0.05"},
      {U"0.0046", F, 2, "0.00"},
      {U"0.0096", F, 2, "0.01"},
      {U"0.0999", F, 0, "0"},
      {U"0.0999", F, 3, "0.100"},
      {U"0.125", F, 2, "0.12"},
      {U"0.135", F, 2, "0.14"},
      {U"0.15", F, 1, "0.2"},
      {U"3.5", F, 0, "4"},
      {U"0.4", F, 0, "0"},
      {U"0.96", F, 0, "1"},
      {U"-0.001", G, {}, "-1.0e-3"},
      {U"-0.05", F, 1, "-0.0"},
  });
}

TEST(FormatScientific, EveryRepresentationGivesOneText) {
  for (auto f : {E, F, G}) {
    for (std::optional<Int> d : {std::optional<Int>(), std::optional<Int>(0), std::optional<Int>(2)}) {
      // 10e0 and 1e1 are the same number stored in two ways, as are 0e5 and 0e-3; the text may
      // depend on the value only.
      EXPECT_EQ(render(f, d, S(10, 0)), render(f, d, S(1, 1)));
      EXPECT_EQ(render(f, d, S(0, 5)), render(f, d, S(0, -3)));
    }
  }
  EXPECT_EQ(render(G, std::nullopt, S(10, 0)), "10.0");
}

TEST(FormatScientific, NegativeDecimalsActAsTheLeast) {
  for (auto x : {num(U"123.456"), num(U"0.0051"), num(U"-9.5"), S(0, 0)}) {
    // The least count differs by layout: 0 decimals in fixed form, 1 in exponent form.
    EXPECT_EQ(render(F, -3, x), render(F, 0, x));
    EXPECT_EQ(render(E, -3, x), render(E, 1, x));
  }
}

TEST(FormatScientific, ExponentsWrapIn64Bits) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  // 5 x 10^hi has e = hi + 1, which wraps to lo; e - 1 wraps back to hi.
  EXPECT_EQ(toDecimalDigits(S(5, hi)).second, lo);
  // The digit 5 with the wrapped e goes to the exponent layout, and the subtraction of 1 restores
  // the true exponent, so the text is right although the step between overflowed.
  EXPECT_EQ(render(G, std::nullopt, S(5, hi)), "5.0e" + std::to_string(hi));
  // 9.5 x 10^(hi - 1) has e = hi; the carry of rounding to one decimal raises e - 1 + 1 to hi.
  EXPECT_EQ(render(E, 0, S(995, hi - 3)), "1.0e" + std::to_string(hi));
}

// Kept: fixed form writes every zero of the exponent, however many.
TEST(FormatScientific, FixedFormWritesEveryZero) {
  EXPECT_EQ(render(F, std::nullopt, S(1, 12)), "1000000000000.0");
  // The only digit stands at the twelfth decimal, so two decimals show zeros alone; the 13 asked
  // for next reach it and add one more zero.
  EXPECT_EQ(render(F, 2, S(1, -12)), "0.00");
  EXPECT_EQ(render(F, 13, S(1, -12)), "0.0000000000010");
}

TEST(Show, DisplayForm) {
  using platform::show;
  EXPECT_EQ(show(S(0, 0)), U"0.0");
  EXPECT_EQ(show(S(0, -4)), U"0.0");
  EXPECT_EQ(show(S(1, 0)), U"1.0");
  EXPECT_EQ(show(num(U"123.45")), U"123.45");
  EXPECT_EQ(show(num(U"0.01")), U"1.0e-2");
  EXPECT_EQ(show(S(9999999, 0)), U"9999999.0");
  EXPECT_EQ(show(S(1, 7)), U"1.0e7");
  EXPECT_EQ(show(S(12345678, 0)), U"1.2345678e7");
  EXPECT_EQ(show(S(-5, 0)), U"-5.0");
  platform::String out;
  // A negative number is put in parentheses when the precedence is above 6, so 7 adds them and 6
  // does not. A positive number has none even at 11.
  platform::showsPrec(7, S(-5, 0), out);
  EXPECT_EQ(out, U"(-5.0)");
  out.clear();
  platform::showsPrec(6, S(-5, 0), out);
  // showsPrec appends to the string, so this 5.0 follows the -5.0 directly and the expected text
  // is the two run together.
  platform::showsPrec(11, S(5, 0), out);
  EXPECT_EQ(out, U"-5.05.0");
  out.clear();
  platform::showList<data_scientific::Scientific>(std::vector{S(15, -1), S(-2, 0)}, out);
  EXPECT_EQ(out, U"[1.5,-2.0]");
  // A negative number inside a Just is parenthesised.
  EXPECT_EQ(show(std::optional(S(-15, -1))), U"Just (-1.5)");
}

// ---- Builders across buffers ----

std::vector<std::string> chunks(const platform::Builder& b, std::size_t size) {
  std::vector<std::string> out;
  // The same size is passed for both buffer settings, so the chunks show where the builder had to
  // go on to another buffer.
  for (const auto& c : platform::toLazyByteString(b, {size, size}).toChunks())
    out.push_back(c.toString());
  return out;
}

TEST(FormatScientificBuilder, PiecesGoOnInTheNextBuffer) {
  namespace bbs = data_bytestring_builder_scientific;
  auto x = Sd("12345678901234567890123", -25);  // 0.0012345678901234567890123
  // 23 digits with exponent -25 fill 25 decimals, so asking for 30 adds five zeros at the end.
  std::string whole = render(F, 30, x);
  std::string joined;
  auto cs = chunks(bbs::formatScientificBuilder(F, 30, x), 10);
  for (const auto& c : cs) {
    // The text is longer than three buffers of 10 bytes, so the zeros and digits have to stop at a
    // full buffer and resume in the next one without loss or repetition.
    EXPECT_LE(c.size(), 10u);
    joined += c;
  }
  EXPECT_EQ(joined, whole);
  // The literal catches an error that the builder and the reference text would share.
  EXPECT_EQ(joined, "0.001234567890123456789012300000");
  // The exponent is one bounded write of 20 bytes: never split.
  auto ys = chunks(platform::appendBuilders(bbs::scientificBuilder(num(U"1.5e-300")),
                                            bbs::scientificBuilder(num(U"-2.25e123456789"))),
                   24);
  std::string all;
  for (const auto& c : ys) all += c;
  EXPECT_EQ(all, "1.5e-300-2.25e123456789");
  // "1.5e" uses 4 of the 24 bytes and leaves exactly the 20 that the first exponent needs. After
  // "-2.25e" 14 bytes are used and 10 are left, so the second exponent moves whole to the next
  // buffer, although its 9 digits would have fitted.
  EXPECT_EQ(ys[0], "1.5e-300-2.25e");
}

TEST(FormatScientificBuilder, FixedFormIsWrittenAsConsumed) {
  namespace bbs = data_bytestring_builder_scientific;
  // Ten thousand million zeros: only the first chunk is made.
  platform::LazyByteString out =
      platform::toLazyByteString(bbs::formatScientificBuilder(F, std::nullopt, S(1, 10000000000)));
  // take must come before toStrict: making the whole value strict would write all ten thousand
  // million zeros.
  platform::ByteString first = out.take(100).toStrict();
  EXPECT_EQ(first.toString(), "1" + std::string(99, '0'));
  platform::LazyText text = platform::toLazyText(
      data_text_lazy_builder_scientific::formatScientificBuilder(F, std::nullopt, S(1, -1000000000)));
  // The encoding has to be lazy as well, or these five bytes would cost a thousand million
  // characters.
  EXPECT_EQ(platform::encodeUtf8(text).take(5).toStrict().toString(), "0.000");
}

TEST(FormatScientific, MillionDigitCoefficientOnASmallStack) {
  std::string digits(1000000, '7');
  auto x = data_scientific::scientific(platform::Integer::fromString(digits), -999999);
  // Only the formatting runs on the small stack; the number is built before it. Code that recursed
  // once per digit would run out of stack here.
  platform::testing::onSmallStack([&] {
    // A million sevens with exponent -999999 is 7.777..., so rounding to three decimals gives
    // 7.778. The unrounded text below has a million digits and the point, 1000001 characters.
    EXPECT_EQ(render(F, 3, x), "7.778");
    EXPECT_EQ(render(E, 2, x), "7.78e0");
    EXPECT_EQ(render(G, std::nullopt, x).size(), 1000001u);
  });
}

}  // namespace

}  // namespace foundry::scientific_format_test
