// The wire forms of floating-point, complex, fractional and fixed-point numbers.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::class_numbers_test {

namespace {

using cls::dec;
using cls::enc;
using fixture::bytes;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::Integer;
using platform::String;

TEST(Floats, DecomposedForms) {
  EXPECT_EQ(hex(enc(1.0F)), "00 00 80 00 00 FF FF FF FF FF FF FF E9");
  EXPECT_EQ(hex(enc(-1.5F)), "00 FF 40 00 00 FF FF FF FF FF FF FF E9");
  EXPECT_EQ(enc(0.0F), cls::nul(13));
  EXPECT_EQ(enc(-0.0F), enc(0.0F));
  EXPECT_EQ(hex(enc(1.0)),
            "01 01 00 00 00 00 00 00 00 07 00 00 00 00 00 00 10 FF FF FF FF FF FF FF CC");
  EXPECT_EQ(hex(enc(-2.0)),
            "01 FF 00 00 00 00 00 00 00 07 00 00 00 00 00 00 10 FF FF FF FF FF FF FF CD");
  EXPECT_EQ(hex(enc(0.0)), "00 00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_FALSE(std::signbit(*dec<double>(enc(-0.0)).value));
}

TEST(Floats, SubnormalsAndLargeMantissas) {
  double tiny = std::ldexp(1.0, -1074);
  EXPECT_EQ(hex(enc(tiny)),
            "01 01 00 00 00 00 00 00 00 07 00 00 00 00 00 00 10 FF FF FF FF FF FF FB 9A");
  cls::roundTrip(tiny);
  cls::roundTrip(std::ldexp(1.0F, -149));
  // A Float mantissa in the large layout reads too.
  EXPECT_EQ(*dec<float>(bytes({1, 1,    0,    0,    0,    0,    0,    0,    0,    3,   0,
                               0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE9}))
                 .value,
            1.0F);
  cls::roundTrip(std::vector<double>{1.5, -3.25e300, 5e-324, std::numeric_limits<double>::max()});
  cls::roundTrip(std::vector<float>{1.5F, -3.25e30F, 1e-45F});
  EXPECT_EQ(enc(std::vector<float>{1.0F, 2.0F}).length(), 8 + 26);
}

TEST(Floats, ExponentsAreClampedNeverOverflow) {
  // e = 2^62 and -2^62 with mantissa 1: an infinity and a zero, at once.
  ByteString big = bytes({0, 0, 0, 0, 1, 0x40, 0, 0, 0, 0, 0, 0, 0});
  ByteString small = bytes({0, 0, 0, 0, 1, 0xC0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(*dec<double>(big).value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(*dec<double>(small).value, 0.0);
  EXPECT_EQ(*dec<float>(big).value, std::numeric_limits<float>::infinity());
  // A 4096-bit mantissa with a very negative exponent: normalised to 64 bits first.
  Integer m = platform::pow(Integer(2), 4096);
  ByteString wide = enc(m) + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x00});
  EXPECT_EQ(*dec<double>(wide).value, std::ldexp(1.0, 4096 - 4096));
  // Infinity and NaN read back as an infinity of their sign.
  EXPECT_EQ(*dec<double>(enc(-std::numeric_limits<double>::infinity())).value,
            -std::numeric_limits<double>::infinity());
  EXPECT_EQ(*dec<double>(enc(std::numeric_limits<double>::quiet_NaN())).value,
            std::numeric_limits<double>::infinity());
}

TEST(Complex, RealThenImaginary) {
  platform::Complex<double> z{1.0, -2.0};
  EXPECT_EQ(enc(z), enc(1.0) + enc(-2.0));
  cls::roundTrip(z);
  cls::roundTrip(std::vector<platform::Complex<float>>{{1.0F, 2.0F}, {0.0F, -1.0F}});
}

TEST(Ratio, PartsAsHeldAndReducedOnRead) {
  using R = platform::Rational;
  EXPECT_EQ(hex(enc(R::reduce(1, 2))), "00 00 00 00 01 00 00 00 00 02");
  EXPECT_EQ(*dec<R>(bytes({0, 0, 0, 0, 2, 0, 0, 0, 0, 4})).value, R::reduce(1, 2));
  // A zero denominator fails when the fraction is built, here as the read completes.
  auto zero = dec<R>(bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cls::utf8(zero.message), "Ratio has zero denominator");
}

// A zero denominator is the decoder's failure, never an exception out of `decodeOrFail`: its
// offset is where the fraction ends, after the denominator, whatever the chunks.
TEST(Ratio, ZeroDenominatorFailsAfterTheFraction) {
  using R = platform::Rational;
  using RI = platform::Ratio<Int>;
  ByteString zero = bytes({0, 0, 0, 0, 0});
  ByteString largeZero = bytes({1, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});  // no magnitude bytes
  ByteString one = bytes({0, 0, 0, 0, 1});
  struct Case {
    const char* name;
    ByteString b;
    bool fractionOfInt;  // else of Integer
    platform::Int64 offset;
  } cases[] = {
      {"Integer 1/0", one + zero, false, 10},
      {"Integer 1/0 in the large form", one + largeZero, false, 15},
      {"Int 5/0", enc(Int{5}) + enc(Int{0}), true, 16},
      {"Integer 1/0, then more bytes", one + zero + bytes({9, 9}), false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t n : {0, 1}) {
      SCOPED_TRACE(n);
      cls::BoxedOutcome o = c.fractionOfInt ? cls::decAny<RI>(c.b, n) : cls::decAny<R>(c.b, n);
      EXPECT_FALSE(o.ok);
      EXPECT_EQ(cls::utf8(o.message), "Ratio has zero denominator");
      EXPECT_EQ(o.offset, c.offset);
    }
  }
  // Through the public call, as an element of a list: the second fraction's end.
  auto list = data_binary::decodeOrFail<std::vector<R>>(platform::LazyByteString::fromStrict(
      enc(Int{2}) + one + one + one + zero + bytes({7})));
  ASSERT_TRUE(list.isLeft());
  EXPECT_EQ(cls::utf8(std::get<2>(list.fromLeft())), "Ratio has zero denominator");
  EXPECT_EQ(std::get<1>(list.fromLeft()), 28);
  EXPECT_EQ(hex(std::get<0>(list.fromLeft()).toStrict()), "07");
  // Fractions of Ints whose reduced form an Int cannot hold (2^63 above or below) fail alike; the
  // lowest Int over -1 once trapped the processor's division.
  constexpr Int lo = std::numeric_limits<Int>::min();
  for (const ByteString& b : {enc(lo) + enc(Int{-1}), enc(Int{3}) + enc(lo)}) {
    auto o = dec<RI>(b);
    EXPECT_EQ(cls::utf8(o.message), "arithmetic overflow");
    EXPECT_EQ(o.offset, 16);
  }
  auto low = dec<RI>(enc(lo) + enc(Int{2}));
  ASSERT_TRUE(low.ok);
  EXPECT_EQ(low.value->numerator(), lo / 2);
  EXPECT_EQ(low.value->denominator(), 1);
}

TEST(Fixed, ScaledIntegerOnly) {
  auto x = platform::Centi::fromScaled(Integer(125));
  EXPECT_EQ(hex(enc(x)), "00 00 00 00 7D");
  cls::roundTrip(x);
}

}  // namespace

}  // namespace foundry::class_numbers_test
