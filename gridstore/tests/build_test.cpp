/*
 * Checks the operations that build an unboxed array from offset and value pairs, and those that
 * derive a changed copy from an existing array. Small inputs with repeated or absent offsets pin
 * down which value survives and in what order values combine. Many checks compare raw buffer bytes
 * through bytesOf, because element reads cannot reveal padding bits or the size of the storage.
 * The generic builders, which run inside runST, are held to the same results as the direct ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::build_test {

using namespace data_array_base;
using namespace fixture;
using platform::Double;
using platform::ErrorCall;
using platform::StateOf;

namespace {
using IntPairs = std::vector<std::pair<Int, Int>>;
using BoolPairs = std::vector<std::pair<Int, bool>>;
}  // namespace

TEST(UnsafeArray, UnnamedPositionsAreZeroLaterPairsWin) {
  // Only offset 1 is named. The sign bit is tested because -0.0 == 0.0 holds, so a plain
  // comparison could not tell the stored -0.0 from the zero fill.
  auto d =
      unsafeArray<UArray<Int, Double>>(B{0, 2}, std::vector<std::pair<Int, Double>>{{1, -0.0}});
  EXPECT_FALSE(std::signbit(unsafeAt(d, 0)));
  EXPECT_TRUE(std::signbit(unsafeAt(d, 1)));
  auto p = unsafeArray<UArray<Int, platform::Ptr<int>>>(
      B{0, 0}, std::vector<std::pair<Int, platform::Ptr<int>>>{});
  EXPECT_EQ(unsafeAt(p, 0), platform::nullPtr<int>());
  auto i = unsafeArray<UArray<Int, Int>>(B{0, 1}, IntPairs{{1, 4}, {1, 5}});
  EXPECT_EQ(elems(i), (std::vector<Int>{0, 5}));
  // Bounds (1,0) describe an empty array: it has no bytes, yet it keeps the bounds exactly as
  // given.
  auto e = unsafeArray<UArray<Int, Int>>(B{1, 0}, IntPairs{});
  EXPECT_EQ(e.contents.size(), 0);
  EXPECT_EQ(bounds(e), (B{1, 0}));
}

TEST(UnsafeArray, AFailingElementAbortsTheWholeBuild) {
  int produced = 0;
  // The view is lazy, so the lambda runs while the builder walks the pairs. It succeeds for 0 and
  // 1 and throws at 2; a final count of 2 also shows that neither earlier pair was produced twice.
  auto pairs = std::views::iota(Int{0}, Int{3}) | std::views::transform([&](Int k) {
                 if (k == 2) throw std::runtime_error("element fails");
                 ++produced;
                 return std::pair<Int, Int>(k, k);
               });
  EXPECT_THROW((unsafeArray<UArray<Int, Int>>(B{0, 2}, pairs)), std::runtime_error);
  EXPECT_EQ(produced, 2);
}

TEST(UnsafeAccumArray, CombinesLeftToRightWithTheOldElementFirst) {
  // Offset 1 goes 10 - 1 = 9, then 9 - 2 = 7. With the arguments swapped it would give 1 - 10 = -9
  // and then 2 - (-9) = 11, so subtraction exposes both the order of the pairs and that of the
  // arguments.
  auto sub =
      unsafeAccumArray<UArray<Int, Int>>(std::minus<Int>(), 10, B{0, 1}, IntPairs{{1, 1}, {1, 2}});
  EXPECT_EQ(elems(sub), (std::vector<Int>{10, 7}));
  // The combining function receives the value as it came; one that ignores it never looks.
  auto keep = unsafeAccumArray<UArray<Int, Int>>(
      [](Int x, const std::function<Int()>&) { return x; }, 3, B{0, 0},
      std::vector<std::pair<Int, std::function<Int()>>>{
          {0, []() -> Int { throw std::runtime_error("no"); }}});
  EXPECT_EQ(unsafeAt(keep, 0), 3);
}

TEST(BoolBuilders, FillsCoverTheBitsPastTheLastElement) {
  // 65 Booleans take two 64-bit words, or 16 bytes. Filling with true sets bits 65 to 127 as well,
  // hence 0xFF in all of them.
  auto all =
      unsafeAccumArray<UArray<Int, bool>>(std::logical_and<bool>(), true, B{0, 64}, BoolPairs{});
  EXPECT_EQ(bytesOf(all.contents), std::vector<Word8>(16, 0xFF));
  auto none =
      unsafeArray<UArray<Int, bool>>(B{0, 64}, BoolPairs{{64, true}, {3, true}, {3, false}});
  std::vector<Word8> expect(16, 0);
  // Offset 64 is bit 0 of byte 8 (64 / 8 = 8). Offset 3 is set and then cleared by the later pair,
  // so byte 0 stays zero.
  expect[8] = 0x01;
  EXPECT_EQ(bytesOf(none.contents), expect);
  EXPECT_TRUE(unsafeAt(none, 64));
  EXPECT_FALSE(unsafeAt(none, 3));
}

TEST(GenericBuilders, GiveTheSameArraysAsThePerTypeBuilders) {
  IntPairs ps{{2, 5}, {0, 1}, {2, 6}};
  auto direct = unsafeArray<UArray<Int, Int>>(B{0, 3}, ps);
  // Starting from 1, offset 2 collects 1 + 5 + 6 = 12 and offset 0 becomes 2, while the unnamed
  // offsets 1 and 3 keep the initial 1.
  auto acc = unsafeAccumArray<UArray<Int, Int>>(std::plus<Int>(), 1, B{0, 3}, ps);
  auto generic = platform::runST([&](auto st) {
    return std::make_pair(unsafeArrayUArray(st, B{0, 3}, ps, Int{0}),
                          unsafeAccumArrayUArray(st, std::plus<Int>(), Int{1}, B{0, 3}, ps));
  });
  EXPECT_EQ(bytesOf(generic.first.contents), bytesOf(direct.contents));
  EXPECT_EQ(bytesOf(generic.second.contents), bytesOf(acc.contents));
  EXPECT_EQ(elems(acc), (std::vector<Int>{2, 1, 12, 1}));
}

TEST(UnsafeFreezeSTUArray, SharesTheBuffer) {
  platform::runST([](auto st) {
    auto m = newArray<STUArray<StateOf<decltype(st)>, Int, Int>>(st, B{4, 6}, Int{1});
    UArray<Int, Int> a = unsafeFreezeSTUArray(st, m);
    // Compares buffer identity, not contents: the frozen array is a view of m, so a later write to
    // m would show in it.
    EXPECT_TRUE(platform::sameByteArray(a.contents, platform::unsafeFreezeByteArray(m.contents)));
    EXPECT_EQ(bounds(a), (B{4, 6}));
    EXPECT_EQ(numElements(a), 3);
    return 0;
  });
}

TEST(UnsafeReplaceAccum, CopyTheWholeBufferAndLeaveTheInputAlone) {
  auto a = listArray<UArray<Int, Int>>(B{0, 1}, std::vector<Int>{10, 20});
  // Even an empty list of changes yields a new buffer, so the result never aliases the input.
  auto same = unsafeReplace(a, IntPairs{});
  EXPECT_FALSE(platform::sameByteArray(same.contents, a.contents));
  EXPECT_EQ(bytesOf(same.contents), bytesOf(a.contents));
  auto r = unsafeReplace(a, IntPairs{{0, 1}, {0, 2}});
  // With offset 0 named twice, replacing keeps the last value, 2, while accumulating gives 10 - 1
  // - 2 = 7.
  auto c = unsafeAccum(std::minus<Int>(), a, IntPairs{{0, 1}, {0, 2}});
  EXPECT_EQ(elems(r), (std::vector<Int>{2, 20}));
  EXPECT_EQ(elems(c), (std::vector<Int>{7, 20}));
  EXPECT_EQ(elems(a), (std::vector<Int>{10, 20}));
  auto generic = platform::runST([&](auto st) {
    return std::make_pair(unsafeReplaceUArray(st, a, IntPairs{{0, 1}, {0, 2}}),
                          unsafeAccumUArray(st, std::minus<Int>(), a, IntPairs{{0, 1}, {0, 2}}));
  });
  EXPECT_EQ(elems(generic.first), elems(r));
  EXPECT_EQ(elems(generic.second), elems(c));
}

TEST(UnsafeReplaceAccum, BoolWordsAndFloatBitPatterns) {
  auto b =
      unsafeAccumArray<UArray<Int, bool>>(std::logical_or<bool>(), false, B{0, 99}, BoolPairs{});
  auto b64 = unsafeReplace(b, BoolPairs{{64, true}});
  std::vector<Word8> expect(16, 0);
  expect[8] = 0x01;
  EXPECT_EQ(bytesOf(b64.contents), expect);
  // Offset 63 is the top bit of the first word, so byte 7 becomes 0x80. Setting it again must
  // leave the bytes unchanged, which rules out toggling.
  auto b63 = unsafeReplace(b, BoolPairs{{63, true}});
  EXPECT_EQ(bytesOf(b63.contents)[7], 0x80);
  EXPECT_EQ(bytesOf(unsafeReplace(b63, BoolPairs{{63, true}}).contents), bytesOf(b63.contents));

  Double nan = std::numeric_limits<Double>::quiet_NaN();
  auto d = unsafeReplace(listArray<UArray<Int, Double>>(B{0, 1}, std::vector<Double>{1, 2}),
                         std::vector<std::pair<Int, Double>>{{0, -0.0}, {1, nan}});
  Double z = unsafeAt(d, 0);
  Double n = unsafeAt(d, 1);
  const Double negZero = -0.0;
  // Compared as bits, because == would reject an identical NaN and accept 0.0 in place of -0.0.
  EXPECT_EQ(std::memcmp(&z, &negZero, 8), 0);
  EXPECT_EQ(std::memcmp(&n, &nan, 8), 0);
}

TEST(UnsafeReplaceST, BoxedCopyOfAnyArrayKind) {
  auto a = listArray<UArray<Int, Int>>(B{0, 1}, std::vector<Int>{1, 2});
  auto r = platform::runST([&](auto st) {
    auto m = unsafeReplaceST(st, a, IntPairs{{1, 5}});
    // Reads the same input after the replacement above: offset 0 gives 1 + 5 + 1 = 7, and offset 1
    // is still 2, not the 5 written to m.
    auto n = unsafeAccumST(st, std::plus<Int>(), a, IntPairs{{0, 5}, {0, 1}});
    return std::make_pair(getElems(st, m), getElems(st, n));
  });
  EXPECT_EQ(r.first, (std::vector<Int>{1, 5}));
  EXPECT_EQ(r.second, (std::vector<Int>{7, 2}));
}

}  // namespace foundry::build_test
