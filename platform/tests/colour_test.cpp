// Colours and their sRGB components.
#include <gtest/gtest.h>

#include <platform/core/colour.hpp>

namespace foundry::colour_test {

using namespace platform;

TEST(Colour, EveryByteRoundTrips) {
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<Word8>(v);
    EXPECT_EQ(toSRGBBounded<Word8>(sRGB24<float>(b, 0, 255)), (RGB<Word8>{b, 0, 255})) << v;
    EXPECT_EQ(toSRGBBounded<Word8>(sRGB24<double>(255, b, b)), (RGB<Word8>{255, b, b})) << v;
  }
}

TEST(Colour, TransferFunctionAndBounds) {
  // sRGB 0.5 is linear 0.214041 (the standard's curve), and back.
  Colour<double> half = sRGB(0.5, 0.5, 0.5);
  EXPECT_NEAR(half.linearRed(), 0.214041, 1e-6);
  EXPECT_NEAR(toSRGB(half).channelBlue, 0.5, 1e-12);
  // Outside the gamut, bounded; a component that is no number is 0.
  EXPECT_EQ(toSRGBBounded<Word8>(Colour<float>(2.0f, -1.0f, NAN)), (RGB<Word8>{255, 0, 0}));
  EXPECT_EQ(toSRGBBounded<Word16>(Colour<float>(1.0f, 0.0f, 1.0f)), (RGB<Word16>{65535, 0, 65535}));
}

}  // namespace foundry::colour_test
