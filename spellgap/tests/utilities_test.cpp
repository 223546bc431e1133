// Text.Spellgap.MonadUtilities and Text.Spellgap.ArrayUtilities.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <platform/control/identity.hpp>

#include "Text/Spellgap/ArrayUtilities.hpp"
#include "Text/Spellgap/MonadUtilities.hpp"
#include "expect_throw.hpp"

namespace foundry::utilities_test {

using namespace text_spellgap_monadutilities;
using namespace text_spellgap_arrayutilities;
using platform::Char;
using platform::ErrorCall;
using platform::Identity;
using platform::IdentityK;
using platform::Int;
using platform::Unit;

namespace {

// The indices the body is given, in call order. Identity adds no effect of its own, so the
// recorded list is all there is to see of the run.
std::vector<Int> loopRun(Int from, Int to) {
  std::vector<Int> seen;
  (void)loopM_<IdentityK>(from, to, [&](Int i) {
    seen.push_back(i);
    return Identity<Unit>{};
  });
  return seen;
}

TEST(LoopM, InclusiveAscendingBounds) {
  EXPECT_EQ(loopRun(1, 3), (std::vector<Int>{1, 2, 3}));
  EXPECT_EQ(loopRun(4, 4), (std::vector<Int>{4}));
  // A start above the end runs the body zero times.
  EXPECT_EQ(loopRun(5, 4), (std::vector<Int>{}));
}

TEST(LoopM, StopsAfterTheLargestInt) {
  // The last index is the largest Int, so the loop has to test for the end before it increments;
  // stepping past top would overflow.
  constexpr Int top = std::numeric_limits<Int>::max();
  EXPECT_EQ(loopRun(top - 2, top), (std::vector<Int>{top - 2, top - 1, top}));
}

TEST(LoopM, RunsInOrderInsideAMaybe) {
  std::vector<Int> seen;
  auto r = loopM_<platform::MaybeK>(1, 5, [&](Int i) {
    seen.push_back(i);
    // The body answers with an empty Maybe at 3, which makes the result of the whole loop empty.
    return i == 3 ? platform::Maybe<Unit>() : platform::Maybe<Unit>(platform::unit);
  });
  EXPECT_FALSE(r.has_value());
}

TEST(FoldM, AccumulatorFirstElementSecond) {
  std::vector<std::pair<int, int>> calls;
  // The formula writes the order of the arguments into the result: 1 * 10 + 2 = 12, then 12 * 10 +
  // 3 = 123. Swapped arguments would give another number.
  auto step = [&](int a, int x) {
    calls.emplace_back(a, x);
    return Identity<int>{a * 10 + x};
  };
  EXPECT_EQ(runIdentity(foldM<IdentityK>(step, 1, std::vector<int>{2, 3})), 123);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 2}, {12, 3}}));
  // With no elements the starting accumulator comes back and step is not called.
  EXPECT_EQ(runIdentity(foldM<IdentityK>(step, 5, std::vector<int>{})), 5);
}

TEST(FoldMK, RunsTheContinuationOnTheFinalAccumulator) {
  auto step = [](int a, int x) { return Identity<int>{a + x}; };
  // The continuation changes the type from int to string, so the result shows that it ran: 0 + 1 +
  // 2 + 3 = 6 gives "6", and the empty list hands 4 straight to it.
  auto k = [](int a) { return Identity<std::string>{std::to_string(a)}; };
  EXPECT_EQ(runIdentity(foldMK<IdentityK>(step, 0, std::vector<int>{1, 2, 3}, k)), "6");
  EXPECT_EQ(runIdentity(foldMK<IdentityK>(step, 4, std::vector<int>{}, k)), "4");
}

TEST(StringToArray, BoundsCountAndZeroFill) {
  platform::runST([](auto st) {
    auto a = stringToArray(st, U"abc", 3);
    EXPECT_EQ(a.lower, 1);
    EXPECT_EQ(a.upper, 3);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(unsafeReadArray(st, a, 1), U'a');
    EXPECT_EQ(unsafeReadArray(st, a, 3), U'c');
    auto e = stringToArray(st, U"", 0);
    EXPECT_EQ(e.upper, 0);
    EXPECT_EQ(e.count, 0);
    // The two characters fill entries 1 and 2; entries 3 to 5 have no character and read as zero.
    auto longer = stringToArray(st, U"ab", 5);
    auto rd = unsafeReadArrayPrime(st, longer);
    EXPECT_EQ(rd(2), U'b');
    for (Int i = 3; i <= 5; ++i) EXPECT_EQ(rd(i), Char{0});
    // The upper bound keeps the requested -4 while the count is 0, so the size must be taken from
    // count and not from upper.
    auto negative = stringToArray(st, U"ab", -4);
    EXPECT_EQ(negative.upper, -4);
    EXPECT_EQ(negative.count, 0);
    auto shorter = stringToArray(st, U"abcdef", 2);  // the rest is not read
    EXPECT_EQ(shorter.count, 2);
    EXPECT_EQ(unsafeReadArray(st, shorter, 2), U'b');
    return 0;
  });
}

// 2^61 entries of 4 bytes need 2^63 bytes, one more than the largest Int, so scaling the count to
// bytes must fail before anything is allocated.
TEST(StringToArray, ScaleOverflowAboveTheFourByteLimit) {
  EXPECT_THROW_TEXT(platform::runST([](auto st) {
                      return stringToArray(st, U"", Int{1} << 61).count;
                    }),
                    ErrorCall,
                    U"Data.Array.Base.safe_scale: Overflow; scale: 4, n: 2305843009213693952\n"
                    U"CallStack (from HasCallStack):\n"
                    U"  error, called at Data/Array/Base:1418:20 in gridstore:Data.Array.Base");
}

TEST(UnsafeArrayAccess, AReaderKeepsTheBoundsItFetched) {
  platform::runST([](auto st) {
    auto a = stringToArray(st, U"wxyz", 4);
    // Reader and writer are fetched before the writes below; they share the array's buffer, so
    // later changes are seen through them.
    auto rd = unsafeReadArrayPrime(st, a);
    auto wr = unsafeWriteArrayPrime(st, a);
    wr(2, U'Q');
    unsafeWriteArray(st, a, 4, U'R');
    // A record over the same buffer with other bounds: the old reader still maps from 1.
    data_array_base::STUArray<platform::StateOf<decltype(st)>, Int, Char> shifted(11, 14, 4,
                                                                                 a.contents);
    // With a lower bound of 11, index 12 is the second slot, where wr(2, ...) put the Q.
    EXPECT_EQ(unsafeReadArray(st, shifted, 12), U'Q');
    EXPECT_EQ(rd(2), U'Q');
    // This slot was written through the array itself after rd was fetched: rd holds on to the
    // bounds, not to a copy of the contents.
    EXPECT_EQ(rd(4), U'R');
    return 0;
  });
}

}  // namespace

}  // namespace foundry::utilities_test
