// Growing a Seq at the back: every version stays as it was, whichever versions grow later and in
// whatever order, and growing a version one element at a time copies each element a bounded
// number of times (amortised constant work a snoc), in either spelling.
#include <gtest/gtest.h>

#include <atomic>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/data/seq.hpp>

#include "expect_throw.hpp"
#include "seq_history.hpp"
#include "stack_depth.hpp"

namespace foundry::seq_test {

using platform::Int;
using platform::Seq;

std::vector<Int> upTo(Int n) {
  std::vector<Int> xs;
  for (Int i = 0; i < n; ++i) xs.push_back(i);
  return xs;
}

// An element that counts its copies and the instances alive, and whose copy or move raises
// when it is marked so.
struct Tally {
  struct Counts {
    std::size_t copies = 0;
    long alive = 0;
  };
  Tally(int v, Counts* c) : value(v), counts(c) { ++counts->alive; }
  Tally(const Tally& o) : value(o.value), counts(o.counts), failCopy(o.failCopy), failMove(o.failMove) {
    if (failCopy) throw std::runtime_error("copy refused");
    ++counts->copies;
    ++counts->alive;
  }
  Tally(Tally&& o) : value(o.value), counts(o.counts), failCopy(o.failCopy), failMove(o.failMove) {
    if (failMove) throw std::runtime_error("move refused");
    ++counts->alive;
  }
  Tally& operator=(const Tally&) = delete;
  ~Tally() { --counts->alive; }
  int value;
  Counts* counts;
  bool failCopy = false;
  bool failMove = false;
};

// Runs f, which must raise the element's refusal.
template <class F>
void expectRefusal(F f, const char* text) {
  try {
    f();
    ADD_FAILURE() << "expected " << text;
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), text);
  }
}

std::vector<int> valuesOf(const Seq<Tally>& s) {
  std::vector<int> out;
  for (const Tally& t : s) out.push_back(t.value);
  return out;
}

TEST(SeqSnoc, GrowingOneAtATimeCopiesEachElementAFewTimes) {
  // Before, the persistent spelling copied the whole sequence at every snoc: n^2 / 2 copies.
  constexpr int n = 4000;
  struct Row {
    const char* spelling;
    bool moved;
  };
  for (Row row : {Row{"s = s.snoc(x)", false}, Row{"s = std::move(s).snoc(x)", true}}) {
    SCOPED_TRACE(row.spelling);
    Tally::Counts counts;
    {
      Seq<Tally> s;
      for (int i = 0; i < n; ++i) s = row.moved ? std::move(s).snoc(Tally(i, &counts)) : s.snoc(Tally(i, &counts));
      ASSERT_EQ(s.size(), static_cast<std::size_t>(n));
      EXPECT_EQ(s.index(n - 1).value, n - 1);
      EXPECT_LE(counts.copies, static_cast<std::size_t>(4 * n));
    }
    EXPECT_EQ(counts.alive, 0);
  }
}

TEST(SeqSnoc, EveryVersionStaysAsItWas) {
  constexpr Int n = 300;
  std::vector<Seq<Int>> versions{Seq<Int>()};
  for (Int i = 0; i < n; ++i) versions.push_back(versions.back().snoc(i));
  // Grow older and newer versions, each by several elements, in an order that is neither.
  std::vector<std::pair<Int, Seq<Int>>> grown;
  for (Int k : {Int{0}, n, Int{17}, n - 1, Int{128}, Int{17}, Int{0}, n}) {
    Seq<Int> g = versions[static_cast<std::size_t>(k)];
    for (Int j = 0; j < 40; ++j) g = g.snoc(1000 * (k + 1) + j);
    grown.emplace_back(k, g);
  }
  for (std::size_t k = 0; k < versions.size(); ++k)
    ASSERT_EQ(versions[k].toList(), upTo(static_cast<Int>(k))) << "version " << k;
  for (const auto& [k, g] : grown) {
    std::vector<Int> expected = upTo(k);
    for (Int j = 0; j < 40; ++j) expected.push_back(1000 * (k + 1) + j);
    EXPECT_EQ(g.toList(), expected) << "grown from version " << k;
  }
}

TEST(SeqSnoc, TwoElementsSnocedOntoOneVersionMakeTwoSequences) {
  struct Row {
    const char* base;
    Seq<std::string> s;
  };
  Seq<std::string> three = Seq<std::string>().snoc("a").snoc("b").snoc("c");
  const Row rows[] = {
      {"empty", Seq<std::string>()},
      {"a version a longer one has outgrown", three},
      {"a list", Seq<std::string>::fromList({"a", "b", "c"})},
      {"the longest version", three.snoc("d").snoc("e").snoc("f").snoc("g")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.base);
    std::vector<std::string> before = row.s.toList();
    Seq<std::string> x = row.s.snoc("x");
    Seq<std::string> y = row.s.snoc("y");
    Seq<std::string> xx = x.snoc("xx");
    std::vector<std::string> expectX = before, expectY = before, expectXX = before;
    expectX.push_back("x");
    expectY.push_back("y");
    expectXX.insert(expectXX.end(), {"x", "xx"});
    EXPECT_EQ(row.s.toList(), before);
    EXPECT_EQ(x.toList(), expectX);
    EXPECT_EQ(y.toList(), expectY);
    EXPECT_EQ(xx.toList(), expectXX);
    EXPECT_NE(x, y);
    EXPECT_EQ(x, Seq<std::string>::fromList(expectX));
  }
}

TEST(SeqSnoc, AMovedVersionGrowsAfterALongerOneIsGone) {
  Tally::Counts counts;
  {
    Seq<Tally> s = Seq<Tally>().snoc(Tally(1, &counts)).snoc(Tally(2, &counts));
    { Seq<Tally> longer = s.snoc(Tally(3, &counts)).snoc(Tally(4, &counts)); }
    Seq<Tally> t = std::move(s).snoc(Tally(5, &counts));
    EXPECT_EQ(valuesOf(t), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(counts.alive, 3);  // the longer version's elements are gone with it
    Seq<Tally> kept = t;
    Seq<Tally> u = std::move(t).snoc(Tally(6, &counts));
    EXPECT_EQ(valuesOf(kept), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(valuesOf(u), (std::vector<int>{1, 2, 5, 6}));
  }
  EXPECT_EQ(counts.alive, 0);
}

TEST(SeqSnoc, AFailedSnocLeavesEveryVersionAsItWas) {
  Tally::Counts counts;
  {
    Seq<Tally> s = Seq<Tally>().snoc(Tally(1, &counts)).snoc(Tally(2, &counts));
    // The new element's move into its place raises; the place is free for the next snoc.
    Tally refusing(9, &counts);
    refusing.failMove = true;
    expectRefusal([&] { (void)s.snoc(refusing); }, "move refused");
    EXPECT_EQ(valuesOf(s), (std::vector<int>{1, 2}));
    EXPECT_EQ(valuesOf(s.snoc(Tally(3, &counts))), (std::vector<int>{1, 2, 3}));
    // A version that a longer one has outgrown copies its elements to grow, and the copy raises
    // half way.
    Tally uncopiable(5, &counts);
    uncopiable.failCopy = true;
    Seq<Tally> marked = Seq<Tally>().snoc(Tally(4, &counts)).snoc(std::move(uncopiable));
    Seq<Tally> longer = marked.snoc(Tally(6, &counts));
    expectRefusal([&] { (void)marked.snoc(Tally(7, &counts)); }, "copy refused");
    EXPECT_EQ(valuesOf(marked), (std::vector<int>{4, 5}));
    EXPECT_EQ(valuesOf(longer), (std::vector<int>{4, 5, 6}));
  }
  EXPECT_EQ(counts.alive, 0);
}

// An element whose move takes its text (the source is left empty) and may raise, and that refuses
// to be moved or copied once marked so.
struct Label {
  explicit Label(std::string t) : text(std::move(t)) {}
  Label(const Label& o) : text(o.text), refuse(o.refuse) {
    if (refuse) throw std::runtime_error("copy refused");
  }
  Label(Label&& o) : text(std::move(o.text)), refuse(o.refuse) {  // NOLINT: a move that may raise
    if (refuse) throw std::runtime_error("move refused");
  }
  Label& operator=(const Label&) = delete;
  std::string text;
  mutable bool refuse = false;
};

std::vector<std::string> textsOf(const Seq<Label>& s) {
  std::vector<std::string> out;
  for (const Label& l : s) out.push_back(l.text);
  return out;
}

TEST(SeqSnoc, AMovedVersionWhoseElementsMayRaiseOnAMoveCopiesThemToGrow) {
  // The moved spelling holding a full block alone moves its elements only where a move cannot
  // raise: a move that raised half way would leave the first elements taken from the version.
  Seq<Label> s;
  s = std::move(s).snoc(Label("a")).snoc(Label("b")).snoc(Label("c")).snoc(Label("d"));
  s.index(2).refuse = true;
  expectRefusal([&] { (void)std::move(s).snoc(Label("e")); }, "copy refused");
  EXPECT_EQ(textsOf(s), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(SeqSnoc, AMovedVersionThatSharesItsElementsLeavesEveryOtherVersionAsItWas) {
  // A handle being moved from is not the only one on its elements when another version (here a
  // copy of it, and a longer version grown from that copy) shares them.
  for (std::size_t n : {std::size_t{4}, std::size_t{5}}) {  // a full block, one with room
    SCOPED_TRACE(n);
    std::vector<std::string> xs;
    Seq<std::string> s;
    for (std::size_t i = 0; i < n; ++i) {
      xs.push_back(std::string(1, static_cast<char>('a' + i)));
      s = std::move(s).snoc(xs.back());
    }
    Seq<std::string> t = s;
    Seq<std::string> longer = s.snoc("x");
    Seq<std::string> moved = std::move(t).snoc("y");
    std::vector<std::string> expectLonger = xs, expectMoved = xs;
    expectLonger.push_back("x");
    expectMoved.push_back("y");
    EXPECT_EQ(longer.toList(), expectLonger);
    EXPECT_EQ(moved.toList(), expectMoved);
    EXPECT_EQ(s.toList(), xs);
  }
  // The only version of its length, while a shorter version shares its elements.
  for (std::size_t n : {std::size_t{4}, std::size_t{5}}) {
    SCOPED_TRACE(n);
    std::vector<std::string> xs;
    Seq<std::string> s, shorter;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == 2) shorter = s;
      xs.push_back(std::string(1, static_cast<char>('a' + i)));
      s = std::move(s).snoc(xs.back());
    }
    Seq<std::string> grown = std::move(s).snoc("z");
    EXPECT_EQ(shorter.toList(), (std::vector<std::string>{"a", "b"}));
    xs.push_back("z");
    EXPECT_EQ(grown.toList(), xs);
  }
}

TEST(SeqElements, TruthValues) {
  // A list of truth values is packed into bits, so it cannot lend out its elements in place.
  const Seq<Int> s = Seq<Int>::fromList({1, 2, 3, 4});
  const std::vector<bool> odd{true, false, true, false};
  EXPECT_EQ(platform::fmap([](Int x) { return x % 2 == 1; }, s).toList(), odd);
  EXPECT_EQ(
      platform::mapWithIndex([](Int i, Int x) { return x == i + 1 && i % 2 == 0; }, s).toList(),
      odd);
  std::optional<Seq<bool>> t =
      platform::traverseWithIndex([](Int, Int x) { return std::optional<bool>(x % 2 == 1); }, s);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->toList(), odd);
  Seq<bool> b = Seq<bool>::fromList(odd).snoc(true);
  EXPECT_EQ(b.size(), 5u);
  EXPECT_TRUE(b.index(4));
  EXPECT_FALSE(b.index(3));
}

TEST(SeqElements, MoveOnlyElementsGrowInTheMovedSpelling) {
  constexpr int n = 100;  // past several full blocks
  Seq<std::unique_ptr<int>> s;
  for (int i = 0; i < n; ++i) s = std::move(s).snoc(std::make_unique<int>(i));
  ASSERT_EQ(s.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(*s.index(static_cast<std::size_t>(i)), i);
  std::vector<std::unique_ptr<int>> xs;
  xs.push_back(std::make_unique<int>(7));
  auto t = Seq<std::unique_ptr<int>>::fromList(std::move(xs)).snoc(std::make_unique<int>(8));
  EXPECT_EQ(
      platform::mapWithIndex([](Int, const std::unique_ptr<int>& p) { return *p; }, t).toList(),
      (std::vector<int>{7, 8}));
}

using platform::testing::Entry;
using platform::testing::history;

struct Spelling {
  const char* name;
  bool moved;
};
constexpr Spelling spellings[] = {{"s = s.snoc(x)", false}, {"s = std::move(s).snoc(x)", true}};

TEST(SeqHistory, EveryEntryGoesWithTheLastVersionOutside) {
  // Each entry holds the version before it, which shares the entry's own block.
  constexpr int n = 1000;
  for (Entry::Shape shape : Entry::shapes) {
    for (Spelling spelling : spellings) {
      SCOPED_TRACE(std::string(Entry::nameOf(shape)) + ", " + spelling.name);
      const long before = Entry::alive.load();
      {
        Seq<Entry> s = history(shape, n, spelling.moved);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(n));
        for (int i : {0, 1, n / 2, n - 1}) {
          const Entry& e = s.index(static_cast<std::size_t>(i));
          EXPECT_EQ(e.value, i);
          ASSERT_EQ(e.earlier().size(), static_cast<std::size_t>(i));
          if (i > 0) {
            EXPECT_EQ(e.earlier().index(static_cast<std::size_t>(i - 1)).value, i - 1);
          }
        }
      }
      EXPECT_EQ(Entry::alive.load() - before, 0) << "entries left alive";
    }
  }
}

TEST(SeqHistory, AnEntryGoesOnceNoVersionHoldsIt) {
  // Branches grown from a history, each entry holding the base or the branch's version before
  // it: dropping a branch leaves the base's entries alone, whether the branch grew in the base's
  // block (the first) or copied it (the others).
  constexpr int n = 1000, branches = 50, length = 20;
  for (Entry::Shape shape : Entry::shapes) {
    for (Spelling spelling : spellings) {
      SCOPED_TRACE(std::string(Entry::nameOf(shape)) + ", " + spelling.name);
      const long before = Entry::alive.load();
      {
        const Seq<Entry> base = history(shape, n, false);
        const long withBase = Entry::alive.load();
        for (int b = 0; b < branches; ++b) {
          {
            Seq<Entry> branch = base;
            for (int j = 0; j < length; ++j) {
              Entry e(shape, j % 2 == 0 ? base : branch, j);
              branch =
                  spelling.moved ? std::move(branch).snoc(std::move(e)) : branch.snoc(std::move(e));
            }
            ASSERT_EQ(branch.size(), static_cast<std::size_t>(n + length));
            EXPECT_EQ(branch.index(n + length - 1).earlier().size(),
                      static_cast<std::size_t>(n + length - 1));
            EXPECT_EQ(branch.index(n + length - 2).earlier().size(), static_cast<std::size_t>(n));
          }
          ASSERT_EQ(Entry::alive.load(), withBase) << "after branch " << b;
        }
        EXPECT_EQ(base.index(n - 1).earlier().size(), static_cast<std::size_t>(n - 1));
      }
      EXPECT_EQ(Entry::alive.load() - before, 0) << "entries left alive";
    }
  }
}

// An entry that holds the version before it, and counts the entries alive.
struct Link {
  explicit Link(Seq<Link> e) : earlier(std::move(e)) { ++alive; }
  Link(const Link& o) : earlier(o.earlier) { ++alive; }
  Link(Link&& o) noexcept : earlier(std::move(o.earlier)) { ++alive; }
  Link& operator=(const Link&) = delete;
  ~Link() { --alive; }
  static inline std::atomic<long> alive{0};
  Seq<Link> earlier;
};

TEST(SeqHistory, ALongHistoryIsDestroyedInConstantStack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int n = 100'000;
#else
  constexpr int n = 1'000'000;
#endif
  // One history of n entries, its blocks sharing the entries; and n one-entry sequences, each
  // entry holding the sequence before it.
  const long before = Link::alive.load();
  Seq<Link> shared, chained;
  for (int i = 0; i < n; ++i) {
    shared = shared.snoc(Link(shared));
    chained = Seq<Link>().snoc(Link(chained));
  }
  ASSERT_EQ(shared.index(n - 1).earlier.size(), static_cast<std::size_t>(n - 1));
  ASSERT_EQ(chained.index(0).earlier.index(0).earlier.size(), 1u);
  platform::testing::onSmallStack([&] {
    shared = Seq<Link>();
    chained = Seq<Link>();
  });
  EXPECT_TRUE(shared.empty() && chained.empty());
  EXPECT_EQ(Link::alive.load() - before, 0) << "entries left alive";
}

using Owned = std::unique_ptr<int>;

// Elements that cannot be copied make sequences that cannot be copied, and the traits say so; a
// sequence of elements that hold versions of it (entries of a history) is copied as before.
static_assert(!std::is_copy_constructible_v<Seq<Owned>> && !std::is_copy_assignable_v<Seq<Owned>>);
static_assert(std::is_nothrow_move_constructible_v<Seq<Owned>> &&
              std::is_nothrow_move_assignable_v<Seq<Owned>>);
static_assert(std::copyable<Seq<Int>> && std::copyable<Seq<std::string>> &&
              std::copyable<Seq<Entry>> && std::copyable<Seq<Link>>);
template <class X>
concept GrowsPersistently = requires(const Seq<X>& s, X x) { s.snoc(std::move(x)); };
static_assert(!GrowsPersistently<Owned> && GrowsPersistently<Int>);

// Aggregates holding a sequence of themselves: the traits answer, whichever is asked first (each
// row of a type asks first what its line names). Such an aggregate's copy is decided where its
// class ends, the class incomplete there, so its Seq cannot copy it: neither copies, both move.
// Before, each question stopped the compile (the aggregate's copy asked about the sequence's,
// which asked about the aggregate's).
template <int row>
struct Step {
  Int value;
  Seq<Step> before;
};
template <int row>
struct OwnedStep {
  Owned value;
  Seq<OwnedStep> before;
};
static_assert(!std::is_copy_constructible_v<Step<0>> && !std::is_copy_constructible_v<Seq<Step<0>>>);
static_assert(!std::is_copy_constructible_v<Seq<Step<1>>> && !std::is_copy_constructible_v<Step<1>>);
static_assert(!std::is_copy_assignable_v<Step<2>> && !std::is_copy_assignable_v<Seq<Step<2>>>);
static_assert(std::is_nothrow_move_constructible_v<Step<3>> &&
              std::is_nothrow_move_assignable_v<Step<3>> && !std::is_copy_constructible_v<Step<3>>);
static_assert(!GrowsPersistently<Step<4>> && !std::copyable<Step<4>> && std::movable<Step<4>>);
static_assert(std::is_nothrow_move_constructible_v<OwnedStep<0>> &&
              !std::is_copy_constructible_v<OwnedStep<0>> && !std::is_copy_assignable_v<OwnedStep<0>>);

TEST(SeqElements, AnAggregateHoldingASequenceOfItselfMoves) {
  using S = Step<0>;
  // Each step holds the steps before it, moved in; a vector of them grows by moving them.
  Seq<S> chain;
  for (Int i = 0; i < 5; ++i) chain = Seq<S>().snoc(S{i, std::move(chain)});
  Int depth = 0;
  for (const S* at = &chain.index(0);; at = &at->before.index(0)) {
    EXPECT_EQ(at->value, 4 - depth);
    if (at->before.empty()) break;
    ++depth;
  }
  EXPECT_EQ(depth, 4);
  std::vector<S> steps;
  for (Int i = 0; i < 100; ++i) steps.push_back(S{i, Seq<S>().snoc(S{-i, {}})});
  S moved = std::move(steps[99]);
  steps[0] = std::move(moved);
  EXPECT_EQ(steps[0].value, 99);
  EXPECT_EQ(steps[0].before.index(0).value, -99);
  EXPECT_EQ(steps[50].before.index(0).value, -50);
}

// An element that cannot be copied and owns nothing (its block keeps one count), beside one
// that owns its value (a count per place).
struct Token {
  explicit Token(int x) : value(x) {}
  Token(const Token&) = delete;
  Token(Token&&) = default;
  int value;
};
int valueOf(const Token& t) { return t.value; }
int valueOf(const Owned& p) { return *p; }
template <class E>
E made(int i) {
  if constexpr (std::is_same_v<E, Owned>) {
    return std::make_unique<int>(i);
  } else {
    return E(i);
  }
}
template <class E>
Seq<E> madeUpTo(int n) {
  Seq<E> s;
  for (int i = 0; i < n; ++i) s = std::move(s).snoc(made<E>(i));
  return s;
}

// An element without assignment.
struct Fixed {
  const Int value;
};

TEST(SeqElements, EveryWalkTakesElementsThatCannotBeCopied) {
  const Seq<Owned> s = madeUpTo<Owned>(5);
  auto at = [](Int i, const Owned& p) { return 10 * static_cast<Int>(*p) + i; };
  EXPECT_EQ(platform::mapWithIndex(at, s).toList(), (std::vector<Int>{0, 11, 22, 33, 44}));
  EXPECT_EQ(platform::fmap([](const Owned& p) { return *p; }, s).toList(),
            (std::vector<int>{0, 1, 2, 3, 4}));
  auto moved = platform::mapWithIndex(
      [](Int i, const Owned& p) { return std::make_unique<Int>(*p + i); }, s);
  EXPECT_EQ(*moved.index(4), 8);
  EXPECT_EQ(
      platform::foldMapWithIndex([](Int i, const Owned& p) { return std::vector<Int>{i, *p}; }, s),
      (std::vector<Int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
  auto digits = [](Int, const Owned& p, Int acc) { return 10 * acc + *p; };
  EXPECT_EQ(platform::foldrWithIndex(digits, Int{0}, s), 43210);
  EXPECT_EQ(platform::Foldable<platform::SeqK>::foldr(
                [](const Owned& p, Int acc) { return 10 * acc + *p; }, Int{0}, s),
            43210);
  EXPECT_EQ(platform::foldlWithIndex([](Int acc, Int, const Owned& p) { return 10 * acc + *p; },
                                     Int{0}, s),
            1234);
  // The lazy right fold: the position of the first element past 2.
  auto firstPast2 = [](Int i, const Owned& p, const platform::Lazy<Int>& rest) {
    return *p > 2 ? i : rest.force();
  };
  EXPECT_EQ(platform::foldrWithIndex(firstPast2, Int{-1}, s), 3);
  auto some = [](Int, const Owned& p) { return std::optional<Int>(*p); };
  std::optional<Seq<Int>> t = platform::traverseWithIndex(some, s);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->toList(), (std::vector<Int>{0, 1, 2, 3, 4}));
  auto upTo2 = [](const Owned& p) { return *p < 2 ? std::optional<Int>(*p) : std::nullopt; };
  EXPECT_FALSE(
      platform::Traversable<platform::SeqK>::traverse<platform::MaybeK>(upTo2, s).has_value());
  // Values without assignment are gathered too.
  auto fixed = platform::traverseWithIndex(
      [](Int i, const Owned& p) { return std::optional<Fixed>(Fixed{i + *p}); }, s);
  ASSERT_TRUE(fixed.has_value());
  EXPECT_EQ(fixed->index(4).value, 8);
}

// A value and the fold of the rest, unforced.
struct Cons {
  Int head = -1;
  std::optional<platform::Lazy<Cons>> tail;
};
std::vector<Int> heads(Cons c) {
  std::vector<Int> out;
  while (c.tail) {
    out.push_back(c.head);
    Cons next = c.tail->force();
    c = std::move(next);
  }
  return out;
}

template <class E>
Cons consed(const Seq<E>& s) {
  return platform::foldrWithIndex(
      [](Int, const E& x, const platform::Lazy<Cons>& rest) { return Cons{valueOf(x), rest}; },
      Cons{}, s);
}
template <class E>
void expectUpTo(const Seq<E>& s, int n) {
  ASSERT_EQ(s.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(valueOf(s.index(static_cast<std::size_t>(i))), i);
}
// Runs check<E>() for each element type that cannot be copied.
template <class Check>
void forMoveOnly(Check check) {
  {
    SCOPED_TRACE("owning");
    check.template operator()<Owned>();
  }
  {
    SCOPED_TRACE("owning nothing");
    check.template operator()<Token>();
  }
}

TEST(SeqElements, ALazyFoldHoldsASequenceOfElementsThatCannotBeCopied) {
  // The rests read the elements after the sequence is gone: they hold its version.
  forMoveOnly([]<class E>() {
    Cons c;
    {
      Seq<E> s = madeUpTo<E>(5);
      c = consed(s);
    }
    EXPECT_EQ(heads(c), (std::vector<Int>{0, 1, 2, 3, 4}));
  });
}

TEST(SeqElements, ASequenceOfElementsThatCannotBeCopiedGrowsInPlaceWhileAFoldReadsIt) {
  // Growing past its block would move the elements the fold's rests read: that snoc raises, and
  // the sequence is as it was. Once the rests are gone it grows again.
  forMoveOnly([]<class E>() {
    Seq<E> s = madeUpTo<E>(5);
    Cons c = consed(s);
    int n = 5;
    bool refused = false;
    while (!refused && n < 100) {
      try {
        s = std::move(s).snoc(made<E>(n));
        ++n;
      } catch (const platform::ErrorCall& e) {
        EXPECT_EQ(e.displayException(),
                  U"Seq.snoc: elements that cannot be copied are still read by a lazy fold");
        refused = true;
      }
    }
    ASSERT_TRUE(refused);
    EXPECT_GT(n, 5);
    expectUpTo(s, n);
    EXPECT_EQ(heads(c), (std::vector<Int>{0, 1, 2, 3, 4}));
    c = Cons{};
    s = std::move(s).snoc(made<E>(n));
    expectUpTo(s, n + 1);
  });
}

}  // namespace foundry::seq_test
