// The list family and the list-offset workers: positions from an offset, on-demand results,
// folds that stop where their step stops forcing the rest (endless lists too), the evaluation of
// the left folds' initial value, traversals that stop at the first failure, and the non-empty
// folds. And the searches, which copy no element but the one ifind hands back, and the lazy
// folds, which copy a finite held list once.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/data/seq.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "Data/Foldable1/WithIndex.hpp"
#include "WithIndex.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::lists_test {

using namespace withindex;
using platform::Int;
using platform::Lazy;
using platform::String;
using IS = std::vector<std::pair<Int, String>>;

auto tag = [](Int i, const String& s) { return std::pair<Int, String>(i, s); };

TEST(ListOffset, WorkersStartAtTheOffset) {
  std::vector<String> ab{U"a", U"b"};
  auto mapped = platform::collect<IS>(imapListOff(5, tag, ab));
  EXPECT_EQ(mapped, (IS{{5, U"a"}, {6, U"b"}}));
  EXPECT_EQ(ifoldrListOff(5, [](Int i, const String& s, String acc) { return platform::show(i) + s + acc; },
                          String(U"."), ab),
            U"5a6b.");
  EXPECT_EQ(ifoldlPrimeListOff(5, [](Int i, String acc, const String& s) { return acc + platform::show(i) + s; },
                               String(U"."), ab),
            U".5a6b");
  EXPECT_EQ(ifoldMapListOff(5, [](Int i, const String& s) { return s + platform::show(i); }, ab), U"a5b6");
  auto t = itraverseListOff(5, [](Int i, const String& s) { return platform::Just(tag(i, s)); }, ab);
  EXPECT_EQ(*t, (IS{{5, U"a"}, {6, U"b"}}));
  EXPECT_TRUE(platform::collect<IS>(imapListOff(3, tag, std::vector<String>{})).empty());
}

TEST(ListOffset, EndlessListsAreReadAsFarAsNeeded) {
  int calls = 0;
  auto squares = imapListOff(0, [&calls](Int i, Int x) {
    ++calls;
    return i * x;
  }, std::views::iota(Int{0}));
  auto it = squares.begin();
  EXPECT_EQ(calls, 0);  // nothing computed until looked at
  EXPECT_EQ(*it, 0);
  ++it;
  ++it;
  EXPECT_EQ(*it, 4);
  EXPECT_EQ(calls, 3);
  // A step that ignores its accumulator ends the fold after the first element.
  Int first = ifoldrListOff(0, [](Int, Int x, const Lazy<Int>&) { return x; }, Int{-1}, std::views::iota(Int{7}));
  EXPECT_EQ(first, 7);
  // A step that forces the rest until it has what it wants.
  Int found = ifoldrListOff(0, [](Int i, Int x, const Lazy<Int>& rest) { return x % 5 == 0 ? i : rest.force(); },
                            Int{-1}, std::views::iota(Int{1}));
  EXPECT_EQ(found, 4);
  // Traversing an endless list stops at the first failure.
  auto stopped = itraverseListOff(0, [](Int i, Int x) { return i < 3 ? platform::Just(x) : platform::Maybe<Int>(); },
                                  std::views::iota(Int{0}));
  EXPECT_FALSE(stopped.has_value());
}

TEST(Lists, MapsFoldsAndTraversals) {
  std::vector<String> abc{U"a", U"b", U"c"};
  EXPECT_EQ(imap(tag, abc), (IS{{0, U"a"}, {1, U"b"}, {2, U"c"}}));
  platform::NonEmpty<String> ne(U"a", {U"b", U"c"});
  EXPECT_EQ(imap(tag, ne).toList(), (IS{{0, U"a"}, {1, U"b"}, {2, U"c"}}));
  EXPECT_EQ(data_foldable_withindex::itoList(platform::NonEmpty<String>(U"a", {U"b"})), (IS{{0, U"a"}, {1, U"b"}}));
  EXPECT_EQ(imap(tag, platform::ZipList<String>{abc}).getZipList[2], tag(2, U"c"));
  // itraverse with the optional applicative: f is not called after the first Nothing.
  std::vector<Int> seen;
  auto t = itraverse([&seen](Int i, const String& s) {
    seen.push_back(i);
    return s == U"a" ? platform::Maybe<String>() : platform::Just(s);
  }, abc);
  EXPECT_FALSE(t.has_value());
  EXPECT_EQ(seen, (std::vector<Int>{0}));
  auto all = itraverse([](Int i, const String& s) { return platform::Just(s + platform::show(i)); }, abc);
  EXPECT_EQ(*all, (std::vector<String>{U"a0", U"b1", U"c2"}));
  // The list applicative gives every combination, the first element varying slowest.
  auto combos = itraverse([](Int i, const String& s) { return std::vector<String>{s, platform::show(i)}; },
                          std::vector<String>{U"a", U"b"});
  EXPECT_EQ(combos, (std::vector<std::vector<String>>{{U"a", U"b"}, {U"a", U"1"}, {U"0", U"b"}, {U"0", U"1"}}));
  // An ignored accumulator ends the lazy right fold after the first element.
  int steps = 0;
  EXPECT_EQ(ifoldr([&steps](Int, const String& s, const Lazy<String>&) {
              ++steps;
              return s;
            }, String(), abc),
            U"a");
  EXPECT_EQ(steps, 1);
}

// The list's ifoldl' evaluates its initial value first; the ZipList's and the NonEmpty's (the
// defaults' and the head's step) hand it to the first step as it is.
TEST(Lists, LeftFoldsAndTheirInitialValue) {
  Lazy<Int> failing([]() -> Int { platform::error(U"z forced"); });
  auto ignore = [](Int, const Lazy<Int>&, Int x) { return Lazy<Int>::ready(x); };
  std::vector<Int> xs{1, 2};
  EXPECT_THROW_TEXT(ifoldlPrime(ignore, failing, xs), platform::ErrorCall, U"z forced");
  EXPECT_EQ(ifoldlPrime(ignore, failing, platform::ZipList<Int>{xs}).force(), 2);
  EXPECT_EQ(ifoldlPrime(ignore, failing, platform::NonEmpty<Int>(1, {2})).force(), 2);
  // The lazy left fold evaluates nothing.
  Lazy<Int> untouched([]() -> Int { platform::error(U"z forced"); });
  EXPECT_FALSE(ifoldl(ignore, untouched, std::vector<Int>{}).isEvaluated());
  // ifoldr' begins at the last element; ifoldl at the first.
  auto order = [](Int i, Int, String acc) { return acc + platform::show(i); };
  EXPECT_EQ(ifoldrPrime(order, String(), xs), U"10");
  EXPECT_EQ(ifoldl([](Int i, String acc, Int) { return acc + platform::show(i); }, String(), xs), U"01");
}

TEST(Lists, NonEmptyFolds) {
  using NE = platform::NonEmpty<String>;
  auto f = [](Int i, const String& s) { return s + platform::show(i); };
  int gs = 0;
  auto g = [&gs](Int i, const String& s, String acc) {
    ++gs;
    return U"(" + s + platform::show(i) + U" " + acc + U")";
  };
  EXPECT_EQ(ifoldrMap1(f, g, NE(U"x")), U"x0");
  EXPECT_EQ(gs, 0);
  EXPECT_EQ(ifoldrMap1(f, g, NE(U"a", {U"b"})), U"(a0 b1)");
  auto gl = [](Int i, String acc, const String& s) { return U"(" + acc + U" " + s + platform::show(i) + U")"; };
  EXPECT_EQ(ifoldlMap1Prime(f, gl, NE(U"a", {U"b", U"c"})), U"((a0 b1) c2)");
  EXPECT_EQ(ifoldlMap1(f, gl, NE(U"a", {U"b", U"c"})), U"((a0 b1) c2)");
  EXPECT_EQ(ifoldrMap1Prime(f, g, NE(U"a", {U"b", U"c"})), U"(a0 (b1 c2))");
  // A non-commutative semigroup: f(0, a) <> (f(1, b) <> f(2, c)).
  EXPECT_EQ(ifoldMap1(f, NE(U"a", {U"b", U"c"})), U"a0b1c2");
  EXPECT_EQ(ifoldMap1Prime(f, NE(U"a", {U"b", U"c"})), U"a0b1c2");
  // A lazy g stops where it stops forcing.
  EXPECT_EQ(ifoldrMap1(f, [](Int, const String& s, const Lazy<String>&) { return s; }, NE(U"a", {U"b"})), U"a");
}

TEST(Lists, LongListsInConstantStack) {
  std::vector<Int> xs(1000000, 1);
  xs.back() = 2;
  platform::testing::onSmallStack([&] {
    EXPECT_TRUE(data_foldable_withindex::iany([](Int, Int x) { return x == 2; }, xs));
    EXPECT_EQ(ifoldr([](Int, Int x, Int acc) { return x + acc; }, Int{0}, xs), 1000001);
    EXPECT_EQ(ifoldlPrime([](Int, Int acc, Int x) { return acc + x; }, Int{0}, xs), 1000001);
    EXPECT_EQ(itraverse([](Int, Int x) { return platform::Just(x); }, xs)->size(), xs.size());
    auto found = data_foldable_withindex::ifind([](Int, Int x) { return x == 2; }, xs);
    EXPECT_EQ(found->first, 999999);
  });
}

// An element that counts the copies made of any such element (a move is no copy).
struct Tallied {
  Int value = 0;
  inline static int copies = 0;
  explicit Tallied(Int v) : value(v) {}
  Tallied(const Tallied& o) : value(o.value) { ++copies; }
  Tallied(Tallied&&) noexcept = default;
  Tallied& operator=(const Tallied& o) {
    value = o.value;
    ++copies;
    return *this;
  }
  Tallied& operator=(Tallied&&) noexcept = default;
};
// g's result, with the copies of elements it made.
template <class G>
auto tallied(G g) {
  Tallied::copies = 0;
  auto r = g();
  return std::pair<decltype(r), int>(std::move(r), Tallied::copies);
}

// The searches over a container of the elements 0 .. n - 1, deciding at the first element and
// at the last: none copies an element, but ifind the one it hands back; iconcatMap reads every
// element in place too.
template <class C>
void searchesReadInPlace(const C& c, Int n) {
  namespace fw = data_foldable_withindex;
  for (Int at : {Int{0}, n - 1}) {
    SCOPED_TRACE(at);
    auto is = [at](Int i, const Tallied& x) { return i == at && x.value == at; };
    auto isnt = [at](Int i, const Tallied&) { return i != at; };
    EXPECT_EQ(tallied([&] { return fw::iany(is, c); }), std::pair(true, 0));
    EXPECT_EQ(tallied([&] { return fw::iall(isnt, c); }), std::pair(false, 0));
    EXPECT_EQ(tallied([&] { return fw::inone(is, c); }), std::pair(false, 0));
    auto [found, copies] = tallied([&] { return fw::ifind(is, c); });
    EXPECT_EQ(copies, 1);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->first, at);
    EXPECT_EQ(found->second.value, at);
  }
  EXPECT_EQ(tallied([&] { return fw::iany([n](Int i, const Tallied&) { return i == n; }, c); }),
            std::pair(false, 0));
  std::vector<Int> values(static_cast<std::size_t>(n));
  for (Int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = i;
  auto one = [](Int, const Tallied& x) { return std::vector<Int>{x.value}; };
  EXPECT_EQ(tallied([&] { return fw::iconcatMap(one, c); }), std::pair(values, 0));
}

TEST(Lists, SearchesCopyOnlyWhatTheyHandBack) {
  // Before, a search over a finite ZipList or NonEmpty copied the whole list for its fold,
  // though it decided at the first element (1000 copies, 1002 and 1003 for ifind), and ifind
  // over any container copied the pair it found again on the way out, and once more from the
  // forced rest when it decided past the first element (2 and 3 copies over a list).
  constexpr Int n = 1000;
  std::vector<Tallied> xs;
  for (Int i = 0; i < n; ++i) xs.emplace_back(i);
  const std::vector<Tallied> tail(xs.begin() + 1, xs.end());
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const platform::ZipList<Tallied> zipped{xs};
  const platform::NonEmpty<Tallied> nonEmpty(Tallied(0), tail);
  platform::Seq<Tallied> seq;
  for (Int i = 0; i < n; ++i) seq = std::move(seq).snoc(Tallied(i));
  const Case cases[] = {
      {"list", [&] { searchesReadInPlace(xs, n); }},
      {"ZipList", [&] { searchesReadInPlace(zipped, n); }},
      {"NonEmpty", [&] { searchesReadInPlace(nonEmpty, n); }},
      {"Seq", [&] { searchesReadInPlace(seq, n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

TEST(Lists, LazyFoldsCopyAFiniteHeldListOnceIntoTheirState) {
  // The rests may be read after the container is gone, so a finite held list is copied into the
  // fold's state, once: before, ifoldrMap1 over a NonEmpty copied it five times (the step kept
  // it as a const member, so each move of the step copied it).
  constexpr Int n = 1000;
  std::vector<Tallied> tail;
  for (Int i = 1; i < n; ++i) tail.emplace_back(i);
  const platform::NonEmpty<Tallied> nonEmpty(Tallied(0), tail);
  std::vector<Tallied> xs;
  for (Int i = 0; i < n; ++i) xs.emplace_back(i);
  const platform::ZipList<Tallied> zipped{xs};
  const Int sum = n * (n - 1) / 2;
  auto last = [](Int, const Tallied& x) { return x.value; };
  auto plus = [](Int, const Tallied& x, const Lazy<Int>& r) { return x.value + r.force(); };
  struct Case {
    const char* name;
    std::function<Int()> fold;
  };
  const Case cases[] = {
      {"NonEmpty ifoldrMap1", [&] { return ifoldrMap1(last, plus, nonEmpty); }},
      {"NonEmpty ifoldr", [&] { return ifoldr(plus, Int{0}, nonEmpty); }},
      {"ZipList ifoldr", [&] { return ifoldr(plus, Int{0}, zipped); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tallied(c.fold), std::pair(sum, static_cast<int>(n)));
  }
}

}  // namespace foundry::lists_test
