/*
 * Checks splitting, filtering, searching and folding on 16-bit strings by running each operation
 * on short literal strings and comparing with results written out by hand. String results are
 * compared through hex, where a unit shows as its low byte and then its high byte, so 0x61 reads
 * "61 00". Several tests pass functions that count or record their own calls, because how often
 * and how far a function is applied is checked along with the result. The lazy right fold is also
 * run over a very long string on each kind of stack, and the last test checks how folds fail on an
 * empty string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/core/lazy_foldr.hpp>

#include "every_stack.hpp"
#include "stack_depth.hpp"
#include "word16_module.hpp"

namespace foundry::word16_search_test {

using namespace word16_module;

namespace {
// An empty piece becomes "" in the list, which keeps it distinct from having no piece at all.
std::vector<std::string> hexes(const std::vector<ShortByteString>& v) {
  std::vector<std::string> out;
  for (const auto& s : v) out.push_back(hex(s));
  return out;
}
}  // namespace

// A string holding k separators gives k + 1 pieces, empty ones included, so a lone separator gives
// two empty pieces. The empty string is the exception: it gives no pieces, not one empty piece.
TEST(Word16Split, PiecesBetweenSeparators) {
  const Word16 sep = 0x5C;
  struct Row {
    ShortByteString in;
    std::vector<std::string> pieces;
  };
  for (const Row& r :
       {Row{bytes({}), {}}, Row{units({sep}), {"", ""}},
        Row{units({0x61, sep, sep, 0x62}), {"61 00", "", "62 00"}},
        Row{units({sep, 0x61}), {"", "61 00"}}, Row{units({0x61, sep}), {"61 00", ""}},
        Row{units({0x61, 0x62}), {"61 00 62 00"}}}) {
    SCOPED_TRACE(hex(r.in));
    EXPECT_EQ(hexes(w::split(sep, r.in)), r.pieces);
    // The predicate spells out 0x5C itself, so it has to change together with sep for both forms
    // to agree.
    EXPECT_EQ(hexes(w::splitWith([](Word16 u) { return u == 0x5C; }, r.in)), r.pieces);
  }
}

TEST(Word16Filter, FilterAndPartitionKeepOrder) {
  auto odd = [](Word16 u) { return (u & 1) != 0; };
  ShortByteString s = units({1, 2, 3, 4, 5});
  EXPECT_EQ(w::unpack(w::filter(odd, s)), (std::vector<Word16>{1, 3, 5}));
  EXPECT_EQ(w::filter(odd, units({1, 3})), units({1, 3}));
  auto [a, b] = w::partition(odd, s);
  EXPECT_EQ(w::unpack(a), (std::vector<Word16>{1, 3, 5}));
  EXPECT_EQ(w::unpack(b), (std::vector<Word16>{2, 4}));
  auto [e1, e2] = w::partition(odd, bytes({}));
  EXPECT_TRUE(e1.empty());
  EXPECT_TRUE(e2.empty());
  // The predicate must run once per unit, not once for each half of the result: five units, five
  // calls.
  int calls = 0;
  (void)w::partition(
      [&](Word16 u) {
        ++calls;
        return u > 2;
      },
      s);
  EXPECT_EQ(calls, 5);
}

// The cut falls just before the first occurrence, so the second part begins with the pattern.
// Without an occurrence the whole source is the first part and the second is empty.
TEST(Word16Substring, BreakSubstringAtUnitPositions) {
  ShortByteString src = units({0x61, 0x62, 0x63});
  struct Row {
    ShortByteString pat;
    std::string before, from;
  };
  for (const Row& r :
       {Row{bytes({}), "", "61 00 62 00 63 00"}, Row{units({0x62}), "61 00", "62 00 63 00"},
        Row{units({0x62, 0x63}), "61 00", "62 00 63 00"}, Row{src, "", "61 00 62 00 63 00"},
        Row{units({0x61, 0x62, 0x63, 0x64}), "61 00 62 00 63 00", ""},
        Row{units({0x64}), "61 00 62 00 63 00", ""}}) {
    SCOPED_TRACE(hex(r.pat));
    auto [a, b] = w::breakSubstring(r.pat, src);
    EXPECT_EQ(hex(a), r.before);
    EXPECT_EQ(hex(b), r.from);
    // src is not empty, so a match leaves b non-empty wherever it lies, and an empty b means the
    // pattern was not found.
    EXPECT_EQ(w::isInfixOf(r.pat, src), !b.empty() || r.pat.empty());
  }
  // Bytes 01 02 lie at odd offset 1 of 00 01 02 00: not an occurrence.
  ShortByteString s = bytes({0x00, 0x01, 0x02, 0x00});
  // A search over plain bytes would match across the units 0x0100 and 0x0002. Since that does not
  // count, the first part is s itself, sharing its array.
  auto [a, b] = w::breakSubstring(bytes({0x01, 0x02}), s);
  EXPECT_TRUE(a.sameArray(s));
  EXPECT_TRUE(b.empty());
  EXPECT_FALSE(w::isInfixOf(bytes({0x01, 0x02}), s));
  // Three bytes are not a whole number of units, yet the empty pattern is found without that being
  // raised as a failure.
  EXPECT_TRUE(w::isInfixOf(bytes({}), bytes({1, 2, 3})));
}

TEST(Word16Search, MembershipAndIndices) {
  ShortByteString s = units({0x2F, 0x61, 0x2F});
  EXPECT_TRUE(w::elem(0x61, s));
  EXPECT_FALSE(w::elem(0x62, s));
  EXPECT_FALSE(w::elem(0, bytes({})));
  // 0x2F is also at 2, but the first match wins. Positions count units, so the last unit is at 2,
  // not at byte 4.
  EXPECT_EQ(w::elemIndex(0x2F, s), std::optional<Int>(0));
  EXPECT_EQ(w::elemIndex(0x62, s), std::nullopt);
  EXPECT_EQ(w::elemIndices(0x2F, s), (std::vector<Int>{0, 2}));
  EXPECT_EQ(w::count(0x2F, s), 2);
  auto isA = [](Word16 u) { return u == 0x61; };
  EXPECT_EQ(w::findIndex(isA, s), std::optional<Int>(1));
  EXPECT_EQ(w::findIndices([](Word16 u) { return u != 0x61; }, s), (std::vector<Int>{0, 2}));
  EXPECT_EQ(w::find(isA, s), std::optional<Word16>(0x61));
  EXPECT_EQ(w::find([](Word16) { return false; }, s), std::nullopt);
  std::vector<Word16> seen;
  EXPECT_TRUE(w::any(
      [&](Word16 u) {
        seen.push_back(u);
        return u == 0x61;
      },
      s));
  EXPECT_EQ(seen.size(), 2u);  // stops at the deciding unit
  EXPECT_FALSE(w::all([](Word16 u) { return u == 0x2F; }, s));
}

TEST(Word16Folds, OrderOfApplication) {
  using S = std::string;
  // Both functions write out their own application, so the resulting text shows the nesting: the
  // left folds apply the first unit innermost, the right folds the last.
  auto l = [](S acc, Word16 u) { return "f(" + acc + "," + std::to_string(u) + ")"; };
  auto r = [](Word16 u, S acc) { return "f(" + std::to_string(u) + "," + acc + ")"; };
  ShortByteString two = units({0, 1});
  EXPECT_EQ(w::foldl(l, S("z"), two), "f(f(z,0),1)");
  EXPECT_EQ(w::foldlPrime(l, S("z"), two), "f(f(z,0),1)");
  EXPECT_EQ(w::foldr(r, S("z"), two), "f(0,f(1,z))");
  EXPECT_EQ(w::foldrPrime(r, S("z"), two), "f(0,f(1,z))");
  ShortByteString three = units({1, 2, 3});
  // The result depends on the grouping: from the left (1 * 10 + 2) * 10 + 3 = 123, from the right
  // 1 * 10 + (2 * 10 + 3) = 33.
  auto minus = [](Word16 a, Word16 b) { return static_cast<Word16>(a * 10 + b); };
  EXPECT_EQ(w::foldl1(minus, three), 123);  // f(f(1,2),3)
  EXPECT_EQ(w::foldl1Prime(kNoStack, minus, three), 123);
  EXPECT_EQ(w::foldr1(minus, three), 1 * 10 + 23);  // f(1,f(2,3))
  EXPECT_EQ(w::foldr1Prime(kNoStack, minus, three), 33);
}

TEST(Word16Folds, LazyRightFoldStopsWhenTheRestIsNotUsed) {
  int applied = 0;
  // The rest is received unforced and ignored, so the fold must end after the unit 7 without
  // touching 8 and 9.
  auto firstOnly = [&](Word16 u, const platform::Lazy<Int>&) {
    ++applied;
    return Int{u};
  };
  EXPECT_EQ(w::foldr(firstOnly, Int{0}, units({7, 8, 9})), 7);
  EXPECT_EQ(applied, 1);
  // Forcing each rest reaches every unit: 7 + (8 + (9 + 0)) = 24.
  auto sum = [](Word16 u, const platform::Lazy<Int>& rest) { return u + rest.force(); };
  EXPECT_EQ(w::foldr(sum, Int{0}, units({7, 8, 9})), 24);
}

// The lazy right fold over 10^6 units on every kind of stack (a force nests on the growing
// stack): a function forcing every rest, then reading its unit and what it captured, gives the
// sum; one stopping at a unit of its own (0xFFFF) is called there once, at no unit after it
// (0xFFFE), and once at each unit before it.
TEST(Word16Folds, LazyRightFoldNestsOnEveryStack) {
  constexpr std::size_t n = platform::testing::deepNesting;
  auto string = [](std::size_t stop) {
    std::vector<platform::Word8> b;
    for (std::size_t i = 0; i < n; ++i) {
      // i % 1000 stays below both marker values, so ordinary units cannot be mistaken for them.
      // With stop equal to n, no marker is written.
      Word16 u = i == stop ? 0xFFFF : i > stop ? 0xFFFE : static_cast<Word16>(i % 1000);
      b.push_back(static_cast<platform::Word8>(u & 0xFF));
      b.push_back(static_cast<platform::Word8>(u >> 8));
    }
    return ShortByteString(b.data(), b.size());
  };
  Int sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<Int>(i % 1000);
  ShortByteString all = string(n);
  platform::testing::onEveryStack([&] {
    std::size_t calls = 0;
    const std::vector<Int> weights = {1, 3};
    auto add = [&calls, weights](Word16 u, const platform::Lazy<Int>& rest) {
      ++calls;
      const Int after = rest.force();
      // weights is read after the force returns, so the captures must still be intact once all the
      // nested calls have unwound.
      return after + u * weights[0] + weights[1];
    };
    // Each unit adds u * 1 + 3, hence 3 for each of the n units on top of the plain sum.
    EXPECT_EQ(w::foldr(add, Int{0}, all), sum + 3 * static_cast<Int>(n));
    EXPECT_EQ(calls, n);
    // Stopping at the last unit nests almost to the full depth, while stopping at 10 leaves nearly
    // the whole string unvisited.
    for (std::size_t stop : {n - 1, std::size_t{10}}) {
      ShortByteString s = string(stop);
      std::size_t before = 0, at = 0, past = 0;
      auto upTo = [&](Word16 u, const platform::Lazy<Int>& rest) -> Int {
        // The comma counts the visit and then yields -1. Each earlier unit adds 1 to that, so a
        // stop at 10 gives 10 - 1 = 9.
        if (u == 0xFFFF) return ++at, -1;
        if (u == 0xFFFE) return ++past, 0;
        ++before;
        return 1 + rest.force();
      };
      EXPECT_EQ(w::foldr(upTo, Int{0}, s), static_cast<Int>(stop) - 1);
      EXPECT_EQ(at, 1u);
      EXPECT_EQ(past, 0u);
      EXPECT_EQ(before, stop);
    }
  });
}

TEST(Word16Folds, EmptyFailures) {
  constexpr platform::CallSite caller{U"caller", {"app", "Main", "Main", 3, 1, 3, 9}};
  platform::CallSiteStack cs = kNoStack.push(caller);
  auto f = [](Word16 a, Word16) { return a; };
  // This fold fails through the module's own empty-string error, whose three entries come before
  // the caller's.
  locator_test::expectErrorCall(
      [&] { return w::foldr1Prime(cs, f, bytes({})); },
      U"System.OsPath.Data.ByteString.Short.foldr1': empty ShortByteString",
      {"error", "moduleError", "errorEmptySBS", "caller"});
  // Here the message is the general one for structures, and one entry is added before the
  // caller's.
  locator_test::expectErrorCall([&] { return w::foldl1Prime(cs, f, bytes({})); },
                                U"foldl1': empty structure", {"foldl1'", "caller"});
  // The forms without a prime take no call-site stack, so no entries are expected.
  locator_test::expectErrorCall([&] { return w::foldl1(f, bytes({})); }, U"foldl1: empty structure",
                                {});
  locator_test::expectErrorCall([&] { return w::foldr1(f, bytes({})); }, U"foldr1: empty structure",
                                {});
}

}  // namespace foundry::word16_search_test
