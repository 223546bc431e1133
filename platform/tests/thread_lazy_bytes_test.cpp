// Deferred lazy byte strings (and lazy texts, which are such strings) whose computations read one
// another nest as deeply as they are chained, on any thread: each computation runs on the growing
// stack, and a level takes little of it.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/text/lazytext.hpp>
#include <platform/text/text.hpp>

#include "chain_stacks.hpp"

namespace foundry::thread_lazy_bytes_test {

using platform::Int;
using platform::LazyByteString;
using platform::LazyText;

// String i is 1 + (the length of string i - 1) % 3 bytes long, so reading the last one's length
// computes every string, each computation nested in the next one's. Its bytes are a slice of
// these (a level allocates no chunk).
const platform::ByteString kBytes = platform::ByteString::fromString("xxx");
const std::array<platform::Text, 3> kTexts = {platform::Text::pack(U"\u00e9"),
                                              platform::Text::pack(U"\u00e9\u00e9"),
                                              platform::Text::pack(U"\u00e9\u00e9\u00e9")};
Int expectedLength(std::size_t n) {
  Int len = 1;
  for (std::size_t i = 1; i < n; ++i) len = 1 + len % 3;
  return len;
}

TEST(LazyBytesChain, StringsThatReadTheLengthOfTheOneBeforeNestAsDeepAsTheyAreChained) {
  platform::testing::onChainStacks([](std::size_t n) {
    std::vector<LazyByteString> xs;
    xs.reserve(n);
    xs.push_back(LazyByteString::fromString("x"));
    for (std::size_t i = 1; i < n; ++i)
      xs.push_back(LazyByteString::deferred([&xs, i] {
        return LazyByteString::fromStrict(kBytes.take(1 + xs[i - 1].length() % 3));
      }));
    EXPECT_EQ(xs.back().length(), expectedLength(n));
    EXPECT_EQ(xs[n / 2].length(), expectedLength(n / 2 + 1));
  });
}

TEST(LazyBytesChain, TextsThatReadTheLengthOfTheOneBeforeNestAsDeepAsTheyAreChained) {
  platform::testing::onChainStacks([](std::size_t n) {
    std::vector<LazyText> xs;
    xs.reserve(n);
    xs.push_back(LazyText::pack(U"\u00e9"));
    for (std::size_t i = 1; i < n; ++i)
      xs.push_back(LazyText::deferred([&xs, i] {
        return LazyText::fromStrict(kTexts[static_cast<std::size_t>(xs[i - 1].length() % 3)]);
      }));
    EXPECT_EQ(xs.back().length(), expectedLength(n));
    EXPECT_EQ(xs.back().utf8().length(), 2 * expectedLength(n));
  });
}

}  // namespace foundry::thread_lazy_bytes_test
