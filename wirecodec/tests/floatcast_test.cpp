/*
 * Checks that the casts between floating-point numbers and words of the same width keep every bit.
 * Known pairs fix the bit layout in both directions, and NaNs are compared through their words
 * because a NaN never equals itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Data/Binary/FloatCast.hpp"

namespace foundry::floatcast_test {

namespace fc = data_binary_floatcast;

TEST(FloatCast, FloatsAndWordsShareTheirBits) {
  struct Case {
    float f;
    platform::Word32 w;
  };
  // For example, -2.5 is -1.25 * 2^1: sign bit 1, biased exponent 128 and fraction 0.25 give
  // C0200000.
  const Case cases[] = {{1.0f, 0x3F800000},
                        {-2.5f, 0xC0200000},
                        {0.0f, 0x00000000},
                        {-0.0f, 0x80000000},
                        {std::numeric_limits<float>::infinity(), 0x7F800000},
                        {std::numeric_limits<float>::denorm_min(), 0x00000001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(fc::floatToWord(c.f), c.w);
    EXPECT_EQ(fc::floatToWord(fc::wordToFloat(c.w)), c.w);
    // 0.0 and -0.0 compare equal, so the sign bit is checked separately to tell them apart.
    EXPECT_EQ(std::signbit(fc::wordToFloat(c.w)), std::signbit(c.f));
  }
}

TEST(FloatCast, DoublesAndWordsShareTheirBits) {
  struct Case {
    double d;
    platform::Word64 w;
  };
  const Case cases[] = {{1.0, 0x3FF0000000000000},
                        {-0.0, 0x8000000000000000},
                        {0.1, 0x3FB999999999999A},
                        {-std::numeric_limits<double>::infinity(), 0xFFF0000000000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(fc::doubleToWord(c.d), c.w);
    EXPECT_EQ(fc::wordToDouble(c.w), c.d);
  }
}

TEST(FloatCast, KeepsNaNPayloads) {
  // All exponent bits are set and the fraction is not zero in each word. 7FA00001 has the top
  // fraction bit clear, a signalling NaN, which must not come back as a quiet one.
  for (platform::Word32 w : {0x7FC00000u, 0x7FA00001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(std::isnan(fc::wordToFloat(w)));
    EXPECT_EQ(fc::floatToWord(fc::wordToFloat(w)), w);
  }
  for (platform::Word64 w : {0x7FF8000000000000ull, 0x7FF0000000000001ull, 0xFFF8000000000123ull}) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(std::isnan(fc::wordToDouble(w)));
    EXPECT_EQ(fc::doubleToWord(fc::wordToDouble(w)), w);
  }
}

}  // namespace foundry::floatcast_test
