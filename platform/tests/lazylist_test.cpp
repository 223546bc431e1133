// Lists that may be endless (LazyList) and the containers that hold one: ZipList, NonEmpty and
// Tree. An endless list's producers record the positions they are asked for, so the tests see
// what was computed, when, and how often.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/core/foldable_instances.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/data/tree.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "counting.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::lazylist_test {

using namespace platform;

// The positions a producer was asked for, in the order asked.
using Calls = std::shared_ptr<std::vector<std::size_t>>;
// Each call starts a separate record, so two lists are counted apart unless they are given the
// same handle.
Calls noCalls() { return std::make_shared<std::vector<std::size_t>>(); }

// 0, 1, ..., n - 1.
std::vector<std::size_t> upTo(std::size_t n) {
  // For n = 0 this is empty, which is what calls holds while no position has been computed.
  std::vector<std::size_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = i;
  return out;
}

// Gives 1, 4, 7, 10, ...: a different value at each position, and never the position itself, so an
// element read from the wrong place cannot pass for the right one.
long thrice(std::size_t i) { return 3 * static_cast<long>(i) + 1; }

// The endless list of thrice(i), recording into calls each position it computes.
LazyList<long> recorded(const Calls& calls) {
  // The producer holds its own handle on the record, so the record outlives the caller's variable
  // and is still filled by copies, drops and maps of the list.
  return LazyList<long>::generate([calls](std::size_t i) {
    calls->push_back(i);
    return thrice(i);
  });
}

// The failure of a producer told to fail.
struct Boom : std::runtime_error {
  // The message carries the position, so a test can tell the first failure from one raised afresh
  // at a later position.
  explicit Boom(std::size_t i) : std::runtime_error("boom at " + std::to_string(i)) {}
};

// ---- finite lists ------------------------------------------------------------------------------

TEST(LazyList, FiniteListIsItsVector) {
  const std::vector<std::vector<int>> cases{{}, {7}, {1, 2, 3}, {5, 5, 5, 5}};
  for (const auto& v : cases) {
    SCOPED_TRACE(::testing::PrintToString(v));
    LazyList<int> xs(v);
    EXPECT_FALSE(xs.endless());
    EXPECT_EQ(xs.repeated(), nullptr);
    EXPECT_EQ(xs.empty(), v.empty());
    EXPECT_EQ(xs.vector(), v);
    std::vector<int> walked;
    for (int x : xs) walked.push_back(x);
    EXPECT_EQ(walked, v);
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(xs[i], v[i]);
    // n runs one past the length, and k is n cut to the length. For {1, 2, 3} and n = 4, k is 3:
    // take gives the whole list and drop gives an empty one, neither of them failing.
    for (std::size_t n = 0; n <= v.size() + 1; ++n) {
      std::size_t k = std::min(n, v.size());
      EXPECT_EQ(xs.take(n),
                std::vector<int>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k)));
      LazyList<int> rest = xs.drop(n);
      EXPECT_FALSE(rest.endless());
      EXPECT_EQ(rest.vector(),
                std::vector<int>(v.begin() + static_cast<std::ptrdiff_t>(k), v.end()));
    }
    EXPECT_EQ(xs, LazyList<int>(v));
    EXPECT_EQ(show(xs), show(v));
    // Comes last because a call on an rvalue may move the elements out, after which xs must not be
    // read.
    EXPECT_EQ(std::move(xs).vector(), v);
  }
  EXPECT_EQ(LazyList<int>({1, 2, 3}).vector(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(show(LazyList<int>{1, 2, 3}), U"[1,2,3]");
}

TEST(LazyList, FiniteListsCompareAsTheirVectors) {
  // Beside equal lists these cover a proper prefix, which is less than the longer list ({1, 2}
  // against {1, 2, 0}), and a first difference that outranks length ({2} is greater than {1, 9,
  // 9}).
  const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases{
      {{}, {}},         {{}, {1}},           {{1, 2}, {1, 2}},
      {{1, 2}, {1, 3}}, {{1, 2, 0}, {1, 2}}, {{2}, {1, 9, 9}}};
  for (const auto& [a, b] : cases) {
    SCOPED_TRACE(::testing::PrintToString(a) + " vs " + ::testing::PrintToString(b));
    EXPECT_EQ(LazyList<int>(a) == LazyList<int>(b), a == b);
    EXPECT_EQ(LazyList<int>(a) <=> LazyList<int>(b), a <=> b);
    EXPECT_EQ(LazyList<int>(b) <=> LazyList<int>(a), b <=> a);
  }
}

// A list of bools keeps a finite list's elements as packed bits: its elements are read by value.
TEST(LazyList, ListsOfBools) {
  LazyList<bool> finite{true, false, true};
  EXPECT_FALSE(finite[1]);
  EXPECT_TRUE(finite[2]);
  // The vector constructor needs two iterators of one type, so the end is reached by stepping
  // begin() three times instead of calling end().
  std::vector<bool> walked(finite.begin(), std::ranges::next(finite.begin(), 3));
  EXPECT_EQ(walked, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(finite.drop(1).vector(), (std::vector<bool>{false, true}));
  auto odd = LazyList<bool>::generate([](std::size_t i) { return i % 2 == 1; });
  EXPECT_TRUE(odd[1'001]);
  std::vector<bool> first;
  for (bool b : odd | std::views::take(3)) first.push_back(b);
  EXPECT_EQ(first, (std::vector<bool>{false, true, false}));
  ZipList<bool> positive = fmap([](int x) { return x > 0; }, ZipList<int>{{1, -2, 3}});
  EXPECT_FALSE(positive.getZipList[1]);
  EXPECT_EQ(toList(positive), (std::vector<bool>{true, false, true}));
  // Decided at position 1, where false is less than true; that the left list is longer does not
  // matter.
  EXPECT_LT(positive, (ZipList<bool>{{true, true}}));
}

// ---- endless lists -----------------------------------------------------------------------------

struct EndlessCase {
  // A list paired with a separate account of what it must hold, so that one set of checks runs
  // over each way of making an endless list.
  const char* name;
  LazyList<long> xs;
  // The element expected at a position, worked out without reading xs.
  std::function<long(std::size_t)> at;
};

std::vector<EndlessCase> endlessCases() {
  // Local to this function, so the expectation below captures a copy; a reference would dangle
  // once the cases are returned.
  std::vector<long> cycle{4, 8, 15};
  return {
      {"repeat", LazyList<long>::repeat(7), [](std::size_t) { return 7L; }},
      {"generate", recorded(noCalls()), thrice},
      {"endlessFrom iota", LazyList<long>::endlessFrom(std::views::iota(10L)),
       [](std::size_t i) { return 10 + static_cast<long>(i); }},
      {"endlessFrom cycling input",
       LazyList<long>::endlessFrom(platform::testing::CountingInput<long>(cycle, true)),
       [cycle](std::size_t i) { return cycle[i % 3]; }},
  };
}

TEST(LazyList, EndlessListsHaveTheirElementsEverywhere) {
  for (const auto& c : endlessCases()) {
    SCOPED_TRACE(c.name);
    const LazyList<long>& xs = c.xs;
    EXPECT_TRUE(xs.endless());
    EXPECT_FALSE(xs.empty());
    std::vector<long> first;
    for (std::size_t i = 0; i < 200; ++i) first.push_back(c.at(i));
    EXPECT_EQ(xs.take(200), first);
    // Read after take(200), so these elements are already there. The positions lie at both ends of
    // that stretch and on either side of 64 and 192, where a slip between neighbouring positions
    // would show.
    for (std::size_t i : {0, 1, 63, 64, 65, 191, 192, 199}) EXPECT_EQ(xs[i], c.at(i)) << i;
    std::vector<long> walked;
    // The list has no last element, so any loop over it must be bounded from outside, here by
    // views::take.
    for (long x : xs | std::views::take(5)) walked.push_back(x);
    EXPECT_EQ(walked, xs.take(5));
    LazyList<long> later = xs.drop(70);
    EXPECT_TRUE(later.endless());
    EXPECT_EQ(later[0], c.at(70));
    // Drops add up: position 5 after dropping 70 and then 30 is position 105 of the original list.
    EXPECT_EQ(later.drop(30)[5], c.at(105));
    EXPECT_EQ(later.take(3), (std::vector<long>{c.at(70), c.at(71), c.at(72)}));
  }
}

TEST(LazyList, WhatNeedsEveryElementRaisesForAnEndlessList) {
  for (const auto& c : endlessCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW_TEXT(c.xs.vector(), ErrorCall, U"LazyList: endless list");
    // The argument replaces the default "LazyList" in the message, which lets a caller such as
    // toList be named as the operation that failed.
    EXPECT_THROW_TEXT(c.xs.vector("toList"), ErrorCall, U"toList: endless list");
    // c.xs is const, so a temporary copy is made to reach vector() on an rvalue, which must raise
    // just as the const call does.
    EXPECT_THROW_TEXT(LazyList<long>(c.xs).vector(), ErrorCall, U"LazyList: endless list");
    EXPECT_THROW_TEXT(show(c.xs), ErrorCall, U"show: endless list");
    EXPECT_THROW_TEXT(show(c.xs.drop(3)), ErrorCall, U"show: endless list");
  }
}

TEST(LazyList, EachElementIsComputedOnceWhenFirstLookedAt) {
  // The test keeps this handle while the producer holds another, so calls shows the work done at
  // any moment without touching the list.
  Calls calls = noCalls();
  LazyList<long> xs = recorded(calls);
  EXPECT_TRUE(calls->empty());  // nothing until a position is read
  EXPECT_EQ(xs[5], thrice(5));
  EXPECT_EQ(*calls, upTo(6));  // in order, up to the position read
  EXPECT_EQ(xs[3], thrice(3));
  EXPECT_EQ(xs[5], thrice(5));
  EXPECT_EQ(*calls, upTo(6));
  LazyList<long> dropped = xs.drop(4);
  // Position 1 of the drop is position 5 of xs, which is already computed, so the record must not
  // grow.
  EXPECT_EQ(dropped[1], thrice(5));
  EXPECT_EQ(*calls, upTo(6));
  // This is position 7 of xs. Only 6 and 7 are still missing, so the record grows from six entries
  // to eight, and reading xs[7] afterwards computes nothing.
  EXPECT_EQ(dropped[3], thrice(7));  // the drop shares its elements with xs
  EXPECT_EQ(*calls, upTo(8));
  EXPECT_EQ(xs[7], thrice(7));
  LazyList<long> copy = xs;
  EXPECT_EQ(copy.take(10).back(), thrice(9));
  long sum = 0;
  for (long x : xs | std::views::take(12)) sum += x;
  // The sum of 3i + 1 for i from 0 to 11: twelve ones and three times 66, which is 210.
  EXPECT_EQ(sum, 12 * 1 + 3 * (11 * 12 / 2));
  // The copy's take reached position 9 and the walk added 10 and 11. Position 12 must be absent: a
  // bounded walk stops without asking for the element after its last.
  EXPECT_EQ(*calls, upTo(12));
  EXPECT_EQ(&xs[2], &copy[2]);  // one kept element, seen from every copy
  // Position 2 of the drop is position 6 of xs. Comparing addresses shows that the element itself
  // is shared, which equal values would not.
  EXPECT_EQ(&xs[6], &dropped[2]);
}

TEST(LazyList, EndlessFromReadsItsRangeOncePerPosition) {
  platform::testing::CountingInput<int> in(std::vector<int>{1, 2, 3}, true);
  // The list gets a copy of in, yet the reads are checked through in itself, so the test relies on
  // copies of CountingInput sharing one count.
  auto xs = LazyList<int>::endlessFrom(platform::testing::CountingInput<int>(in));
  EXPECT_EQ(in.handedOut(), 0u);
  // The input cycles 1, 2, 3, 1, 2, so position 4 holds 2 and reaching it takes five reads.
  EXPECT_EQ(xs[4], 2);
  EXPECT_EQ(in.handedOut(), 5u);
  // Positions 1 to 4 were all read above. An input range cannot be read again, so they have to
  // come from the kept elements, and the count stays at 5.
  EXPECT_EQ(xs.drop(1).take(4), (std::vector<int>{2, 3, 1, 2}));
  EXPECT_EQ(in.handedOut(), 5u);
}

TEST(LazyList, ReadingFarWorks) {
  Calls calls = noCalls();
  LazyList<long> xs = recorded(calls);
  constexpr std::size_t far = 1'000'000;
  EXPECT_EQ(xs[far], thrice(far));
  EXPECT_EQ(calls->size(), far + 1);
  std::size_t wrong = 0;
  // Mismatches are added up and checked once, in place of a million separate expectations. Each
  // step tests both the element and that the i-th call was for position i.
  for (std::size_t i = 0; i <= far; ++i) wrong += xs[i] != thrice(i) || (*calls)[i] != i;
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(calls->size(), far + 1);
}

TEST(LazyList, RepeatKeepsOneValueForEveryPosition) {
  auto xs = LazyList<std::string>::repeat("ab");
  // An ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(xs.repeated(), nullptr);
  EXPECT_EQ(*xs.repeated(), "ab");
  // Position 2^40 is readable only because a repetition computes and stores nothing per position;
  // a generated list would have to produce everything before it first.
  for (std::size_t i :
       {std::size_t{0}, std::size_t{1}, std::size_t{1'000'000}, std::size_t{1} << 40})
    EXPECT_EQ(&xs[i], xs.repeated()) << i;
  // Dropping from a repetition leaves the same repetition, down to the address of its value.
  EXPECT_EQ(xs.drop(1'000'000).repeated(), xs.repeated());
  // A producer that happens to return the same value each time is not recognised as a repetition:
  // repeated() tells how the list was made, not what it holds.
  EXPECT_EQ(LazyList<int>::generate([](std::size_t) { return 1; }).repeated(), nullptr);
}

TEST(LazyList, MappingComputesEachElementOnceWhenLookedAt) {
  auto seen = std::make_shared<std::vector<long>>();
  // f records its arguments, so seen shows which elements were mapped, in what order and how
  // often.
  auto f = [seen](long x) {
    seen->push_back(x);
    return x * 2;
  };
  // A repetition maps to a repetition, f run once for every position.
  auto twos = mapLazyList(f, LazyList<long>::repeat(1));
  ASSERT_NE(twos.repeated(), nullptr);
  EXPECT_EQ(twos[1'000'000], 2);
  EXPECT_EQ(*seen, (std::vector<long>{1}));
  // An endless list maps position by position, as its elements are read.
  seen->clear();
  Calls calls = noCalls();
  auto doubled = mapLazyList(f, recorded(calls));
  EXPECT_TRUE(doubled.endless());
  EXPECT_EQ(doubled.repeated(), nullptr);
  EXPECT_TRUE(seen->empty());
  EXPECT_EQ(doubled[2], 2 * thrice(2));
  // Position 1 after dropping one is position 2 again, so f must not run a second time for it.
  EXPECT_EQ(doubled.drop(1)[1], 2 * thrice(2));
  // Reading position 2 maps positions 0 and 1 on the way, so f has seen 1, 4 and 7.
  EXPECT_EQ(*seen, (std::vector<long>{thrice(0), thrice(1), thrice(2)}));
  EXPECT_EQ(*calls, upTo(3));
  // A finite list maps at once.
  seen->clear();
  auto finite = mapLazyList(f, LazyList<long>{1, 2});
  // Checked before finite is read, which shows that f has already run on both elements.
  EXPECT_EQ(*seen, (std::vector<long>{1, 2}));
  EXPECT_EQ(finite.vector(), (std::vector<long>{2, 4}));
}

TEST(LazyList, AFailingProducerFailsItsPositionAndEveryLaterOne) {
  // The failure is placed at the very start, just after it, on either side of 64 and further in,
  // so that a failure at the edge of a stretch of elements is met as well as one inside it.
  for (std::size_t k : {0, 1, 63, 64, 100}) {
    SCOPED_TRACE(k);
    Calls calls = noCalls();
    auto xs = LazyList<long>::generate([calls, k](std::size_t i) {
      calls->push_back(i);
      if (i == k) throw Boom(i);
      return thrice(i);
    });
    // Made before anything fails: mapping an endless list reads none of it, so the failure appears
    // only when mapped is read.
    auto mapped = mapLazyList([](long x) { return x + 1; }, xs);
    EXPECT_THROW((void)xs[k + 5], Boom);  // the reader of a later position meets it first
    // Asking for k + 5 runs positions 0 to k and stops there, since elements are made in order and
    // k cannot be passed.
    EXPECT_EQ(*calls, upTo(k + 1));
    for (std::size_t i : {k, k, k + 1, k + 1000}) EXPECT_THROW((void)xs[i], Boom) << i;
    EXPECT_THROW((void)xs.drop(k)[0], Boom);
    // take(k + 1) includes position k, so it fails as a whole and does not return the k elements
    // that exist.
    EXPECT_THROW((void)xs.take(k + 1), Boom);
    // The function given to mapLazyList cannot throw Boom, so this is the failure of xs passed on
    // by the mapped list.
    EXPECT_THROW((void)mapped[k], Boom);
    try {
      (void)xs[k];
    } catch (const Boom& e) {
      // Still the first failure with its own position, though later positions were asked for in
      // between.
      EXPECT_STREQ(e.what(), ("boom at " + std::to_string(k)).c_str());
    }
    EXPECT_EQ(*calls, upTo(k + 1));  // the producer is not run again
    // A failure does not spoil what came before it: for k = 64 the elements at 0 to 63 stay
    // readable.
    for (std::size_t i = 0; i < k; ++i) EXPECT_EQ(xs[i], thrice(i)) << i;
    // For k = 0 nothing precedes the failure, and the unsigned k - 1 would wrap round to a huge
    // position.
    if (k > 0) {
      EXPECT_EQ(mapped[k - 1], thrice(k - 1) + 1);
    }
  }
}

// Each element made, and only those, is destroyed with its list, a failure's partly used block
// included: every element holds the token, so its count shows the elements alive.
TEST(LazyList, DestroyingAListDestroysTheElementsItMade) {
  auto token = std::make_shared<int>(0);
  for (std::size_t made : {0, 1, 64, 200, 500}) {
    SCOPED_TRACE(made);
    {
      auto xs = LazyList<std::shared_ptr<int>>::generate([token, made](std::size_t i) {
        // Throws before the token is copied, so the failing position adds nothing to the count.
        if (i == made) throw Boom(i);
        return token;
      });
      EXPECT_THROW((void)xs[made + 3], Boom);
      // One count for each element made, one for the producer's capture and one for token itself:
      // for made = 64 that is 66. An element counted twice, or left out, would change the sum.
      EXPECT_EQ(token.use_count(), static_cast<long>(made) + 2);  // the producer holds one
    }
    // Only the test's own token remains, so the list released both its elements and its producer.
    EXPECT_EQ(token.use_count(), 1);
  }
}

TEST(LazyList, EndlessFromAFiniteRangeRaisesAtItsEnd) {
  for (std::size_t n : {0, 1, 3, 64}) {
    SCOPED_TRACE(n);
    std::vector<std::size_t> v = upTo(n);
    auto xs = LazyList<std::size_t>::endlessFrom(std::move(v));
    // The range's length is not checked when the list is made. The list calls itself endless even
    // over an empty range, and the shortfall shows when the missing position is read.
    EXPECT_TRUE(xs.endless());
    EXPECT_THROW_TEXT(xs[n], ErrorCall, U"LazyList.endlessFrom: the list ended");
    // Repeated because the second read must meet the same error and not step the range past its
    // end.
    EXPECT_THROW_TEXT(xs[n], ErrorCall, U"LazyList.endlessFrom: the list ended");
    EXPECT_THROW_TEXT(xs[n + 10], ErrorCall, U"LazyList.endlessFrom: the list ended");
    // The elements before the end remain after the failures. The expected list is built afresh
    // because v was moved into the list.
    EXPECT_EQ(xs.take(n), upTo(n));
  }
}

// A producer reading its own list: the elements before its own are there (a knot tied on
// purpose); its own element or a later one is a loop, raised instead of waiting for itself.
TEST(LazyList, AProducerReadsTheElementsBeforeItsOwn) {
  // The producer captures a weak pointer to the list that owns it. A shared one would make the
  // list keep itself alive through its own producer, and it would never be freed.
  auto fibs = std::make_shared<LazyList<std::uint64_t>>();
  *fibs = LazyList<std::uint64_t>::generate([w = std::weak_ptr(fibs)](std::size_t i) -> std::uint64_t {
    if (i < 2) return 1;
    auto self = w.lock();
    // Elements are made in order, so i - 1 and i - 2 are finished when i is computed. These reads
    // therefore find kept values and do not nest, even for position 90.
    return (*self)[i - 1] + (*self)[i - 2];
  });
  EXPECT_EQ((*fibs)[90], 4660046610375530309u);
  // With ahead = 0 position 3 asks for itself; with 1 it asks for position 4, which cannot be made
  // before 3 is done.
  for (std::size_t ahead : {0, 1}) {
    SCOPED_TRACE(ahead);
    auto loop = std::make_shared<LazyList<int>>();
    *loop = LazyList<int>::generate([w = std::weak_ptr(loop), ahead](std::size_t i) -> int {
      if (i < 3) return static_cast<int>(i);
      return (*w.lock())[i + ahead] + 1;
    });
    // Positions 0 to 2 do not read the list, so they are available although position 3 can never
    // be computed.
    EXPECT_EQ(loop->take(3), (std::vector<int>{0, 1, 2}));
    EXPECT_THROW_TEXT((*loop)[3], ErrorCall, U"LazyList: an element depends on itself");
    // Position 5 lies beyond the loop at 3, so reading it meets the same failure on the way.
    EXPECT_THROW_TEXT((*loop)[5], ErrorCall, U"LazyList: an element depends on itself");
    EXPECT_EQ((*loop)[2], 2);
  }
}

// Lists each made from the one before at the same position: reading the last one's element
// nests the producers of every list below it, each on the growing stack, on any thread: as deep
// as the chain on the main thread, a tenth as deep on a 256 KiB task and a 64 KiB thread.
TEST(LazyList, ListsMadeFromOneAnotherNestAsDeepAsTheyAreChained) {
  struct Case {
    const char* what;
    // Makes a list whose element at each position is one more than that of the list it is given,
    // holding a copy of that list so that the chain stays alive.
    std::function<LazyList<long>(const LazyList<long>&)> next;
  };
  const Case cases[] = {
      {"mapped", [](const LazyList<long>& xs) { return mapLazyList([](long x) { return x + 1; }, xs); }},
      {"generated", [](const LazyList<long>& xs) {
         return LazyList<long>::generate([xs](std::size_t i) { return xs[i] + 1; });
       }},
      {"endlessFrom", [](const LazyList<long>& xs) {
         return LazyList<long>::endlessFrom(std::views::iota(std::size_t{0}) |
                                            std::views::transform([xs](std::size_t i) { return xs[i] + 1; }));
       }},
  };
  const std::size_t deep = platform::testing::deepNesting;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds n layers over the recorded list without computing anything, then reads one element
    // through them all. Each layer adds 1, so with n = 3 position 2 gives 7 + 3, and taking
    // thrice(2) = 7 away leaves 3: the result is the number of layers passed.
    auto run = [&c](std::size_t n) {
      LazyList<long> xs = recorded(noCalls());
      for (std::size_t k = 0; k < n; ++k) xs = c.next(xs);
      return xs[2] - thrice(2);
    };
    EXPECT_EQ(run(deep), static_cast<long>(deep)) << "the main thread";
    long onThread = 0;
    // onThread is written through a reference and read on the next line, so the check depends on
    // onStackOf returning only after the function has run.
    platform::testing::onStackOf(64 * 1024, [&] { onThread = run(deep / 10); });
    EXPECT_EQ(onThread, static_cast<long>(deep / 10)) << "a 64 KiB thread";
    // Has to be set before forkIO for the new task to get the small stack. It is put back to 0
    // right after, so that it does not carry over to later tasks.
    setForkStackSize(smallStackSize);
    auto done = newEmptyMVar<long>();
    // The task uses run by reference, and run refers to c. Both stay in scope because takeMVar
    // below waits until the task has put its result.
    forkIO([&run, done, deep] { putMVar(done, run(deep / 10)); });
    setForkStackSize(0);
    EXPECT_EQ(takeMVar(done), static_cast<long>(deep / 10)) << "a 256 KiB task";
  }
}

// ---- comparisons -------------------------------------------------------------------------------

TEST(LazyList, AFiniteListDecidesItsComparisonWithAnEndlessOne) {
  auto ones = LazyList<int>::repeat(1);
  auto nat = LazyList<int>::generate([](std::size_t i) { return static_cast<int>(i); });
  struct Case {
    std::vector<int> finite;
    LazyList<int> endless;
    std::strong_ordering order;  // finite <=> endless
  };
  // Two ways to decide: the finite list runs out with all elements equal and is less, as {0, 1, 2}
  // against 0, 1, 2, 3, ...; or the first difference settles it, as in {0, 1, 1, 9}, where 1
  // against 2 at position 2 gives less and the 9 does not count.
  const std::vector<Case> cases{
      {{}, ones, std::strong_ordering::less},
      {{1, 1, 1}, ones, std::strong_ordering::less},
      {{1, 1, 2}, ones, std::strong_ordering::greater},
      {{0}, ones, std::strong_ordering::less},
      {{}, nat, std::strong_ordering::less},
      {{0, 1, 2}, nat, std::strong_ordering::less},
      {{0, 1, 1, 9}, nat, std::strong_ordering::less},
      {{0, 1, 3}, nat, std::strong_ordering::greater},
      {{2, 3}, nat.drop(2), std::strong_ordering::less},
      {{3}, nat.drop(2), std::strong_ordering::greater},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.finite));
    LazyList<int> f(c.finite);
    EXPECT_FALSE(f == c.endless);
    EXPECT_FALSE(c.endless == f);
    EXPECT_TRUE(f != c.endless);
    EXPECT_EQ(f <=> c.endless, c.order);
    // Comparing an ordering with 0 gives the ordering back, and putting 0 on the left reverses it,
    // so less becomes greater. The expected value is therefore the mirror of c.order.
    EXPECT_EQ(c.endless <=> f, 0 <=> (c.order <=> 0));
  }
}

TEST(LazyList, AnEndlessListEqualsItselfAndNoOtherEndlessList) {
  auto nat = LazyList<int>::generate([](std::size_t i) { return static_cast<int>(i); });
  auto ones = LazyList<int>::repeat(1);
  for (const LazyList<int>& xs : {nat, ones, nat.drop(3)}) {
    LazyList<int> copy = xs;
    EXPECT_TRUE(xs == xs);
    EXPECT_TRUE(xs == copy);
    // The two drops are made separately but start at the same position of the same list, which is
    // enough for them to be equal.
    EXPECT_TRUE(xs.drop(2) == copy.drop(2));
    EXPECT_EQ(xs <=> copy, std::strong_ordering::equal);
  }
  // Different endless lists, even of equal elements, cannot be compared in finite time.
  const std::vector<std::pair<LazyList<int>, LazyList<int>>> different{
      {ones, LazyList<int>::repeat(1)},
      {ones, LazyList<int>::repeat(2)},
      {nat, nat.drop(1)},
      {nat, ones},
      {nat.drop(1), nat.drop(2)}};
  for (const auto& [a, b] : different) {
    EXPECT_THROW_TEXT(a == b, ErrorCall, U"LazyList ==: endless list");
    // There is no separate message for !=: it is answered through ==, and so names that operator.
    // In the same way < below names compare.
    EXPECT_THROW_TEXT(a != b, ErrorCall, U"LazyList ==: endless list");
    // Raised even for pairs whose first elements differ, such as nat and ones with 0 against 1:
    // two different endless lists are not searched for a difference.
    EXPECT_THROW_TEXT(a <=> b, ErrorCall, U"LazyList compare: endless list");
    EXPECT_THROW_TEXT(a < b, ErrorCall, U"LazyList compare: endless list");
  }
}

// ---- ZipList -----------------------------------------------------------------------------------

TEST(ZipListEndless, MapsLazilyAndRaisesForFolds) {
  auto seen = std::make_shared<std::vector<long>>();
  auto f = [seen](long x) {
    seen->push_back(x);
    return x * 10;
  };
  Calls calls = noCalls();
  ZipList<long> z{recorded(calls)};
  ZipList<long> mapped = fmap(f, z);
  EXPECT_TRUE(mapped.getZipList.endless());
  EXPECT_TRUE(seen->empty());
  EXPECT_EQ(mapped.getZipList.take(3),
            (std::vector<long>{10 * thrice(0), 10 * thrice(1), 10 * thrice(2)}));
  EXPECT_EQ(mapped.getZipList[1], 10 * thrice(1));
  // The first three elements were mapped by take, and reading position 1 again adds no call of f.
  EXPECT_EQ(seen->size(), 3u);
  EXPECT_EQ(*calls, upTo(3));
  ZipList<long> fives = fmap(f, ZipList<long>{LazyList<long>::repeat(5)});
  ASSERT_NE(fives.getZipList.repeated(), nullptr);
  EXPECT_EQ(fives.getZipList[500], 50);
  // One more call for the whole repetition, although position 500 was read.
  EXPECT_EQ(seen->size(), 4u);

  auto plus = [](long x, long acc) { return x + acc; };
  // A generated, a mapped and a repeated list: folds must refuse them alike, each naming its own
  // operation, and not run forever.
  for (const ZipList<long>* e : {&z, &mapped, &fives}) {
    EXPECT_THROW_TEXT(toList(*e), ErrorCall, U"toList: endless list");
    EXPECT_THROW_TEXT(foldr(plus, 0L, *e), ErrorCall, U"foldr: endless list");
    EXPECT_THROW_TEXT(traverse([](long x) { return Just(x); }, *e), ErrorCall,
                      U"traverse: endless list");
  }
  EXPECT_TRUE(z == z);
  // {1, 4} agrees with the first two elements of z, but a finite list never equals an endless one,
  // so this gives an answer where the next line has to raise.
  EXPECT_FALSE((z == ZipList<long>{{1, 4}}));
  EXPECT_THROW_TEXT(z == mapped, ErrorCall, U"LazyList ==: endless list");
}

TEST(ZipListEndless, FiniteZipListIsUnchanged) {
  auto seen = std::make_shared<int>(0);
  ZipList<int> z{{1, 2, 3}};
  ZipList<int> mapped = fmap(
      [seen](int x) {
        ++*seen;
        return x + 1;
      },
      z);
  EXPECT_EQ(*seen, 3);  // at once
  EXPECT_FALSE(mapped.getZipList.endless());
  EXPECT_EQ(mapped, (ZipList<int>{{2, 3, 4}}));
  EXPECT_EQ(toList(z), (std::vector<int>{1, 2, 3}));
  // Folding from the right gives 1 - (2 - (3 - 0)), which is 2. Subtraction is used because a fold
  // from the left would give a different result.
  EXPECT_EQ(foldr([](int x, int acc) { return x - acc; }, 0, z), 1 - (2 - 3));
  // An element that is not positive would give an empty Maybe; here all three are positive, so the
  // whole result is present.
  auto t = traverse([](int x) { return x > 0 ? Just(x * 2) : Maybe<int>(); }, z);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->getZipList.vector(), (std::vector<int>{2, 4, 6}));
  EXPECT_LT(z, (ZipList<int>{{1, 2, 4}}));
}

// ---- NonEmpty ----------------------------------------------------------------------------------

TEST(NonEmptyEndless, HeadAndRestOfAnEndlessList) {
  Calls calls = noCalls();
  auto ne = NonEmpty<long>::withRest(-1, recorded(calls));
  EXPECT_TRUE(ne.endless());
  EXPECT_EQ(ne.head(), -1);
  // Making the list and reading its head do not touch the rest, so its producer has not run.
  EXPECT_TRUE(calls->empty());
  LazyList<long> rest = ne.rest();
  EXPECT_TRUE(rest.endless());
  EXPECT_EQ(rest.take(4), (std::vector<long>{thrice(0), thrice(1), thrice(2), thrice(3)}));
  EXPECT_EQ(ne.rest()[3], thrice(3));  // the same rest, not computed again
  EXPECT_EQ(*calls, upTo(4));
  NonEmpty<long> copy = ne;
  EXPECT_TRUE(copy.endless());
  // Equal addresses show that copying a NonEmpty shares the rest and its computed elements.
  EXPECT_EQ(&copy.rest()[2], &rest[2]);

  // With a finite rest the list is an ordinary one.
  auto finite = NonEmpty<long>::withRest(1, LazyList<long>{2, 3});
  EXPECT_FALSE(finite.endless());
  EXPECT_EQ(finite.size(), 3u);
  EXPECT_EQ(finite.toList(), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(finite.rest().vector(), (std::vector<long>{2, 3}));
  // The suffix from position 1 of [1, 2, 3] is [2, 3], whose own rest is [3].
  EXPECT_EQ(finite.suffix(1).rest().vector(), (std::vector<long>{3}));
  EXPECT_EQ(finite, NonEmpty<long>(1, {2, 3}));
  EXPECT_EQ(NonEmpty<long>::withRest(1, {}).size(), 1u);
}

TEST(NonEmptyEndless, MapsTheHeadAtOnceAndTheRestLazily) {
  auto seen = std::make_shared<std::vector<long>>();
  auto f = [seen](long x) {
    seen->push_back(x);
    return x * 2;
  };
  Calls calls = noCalls();
  auto mapped = fmap(f, NonEmpty<long>::withRest(-1, recorded(calls)));
  EXPECT_TRUE(mapped.endless());
  EXPECT_EQ(mapped.head(), -2);
  EXPECT_EQ(*seen, (std::vector<long>{-1}));
  EXPECT_EQ(mapped.rest()[1], 2 * thrice(1));
  // The head's -1 is first because fmap ran f on it straight away; 1 and 4 follow only when
  // position 1 of the rest is read.
  EXPECT_EQ(*seen, (std::vector<long>{-1, thrice(0), thrice(1)}));
  EXPECT_EQ(*calls, upTo(2));
  auto ones = fmap(f, NonEmpty<long>::withRest(0, LazyList<long>::repeat(1)));
  EXPECT_NE(ones.rest().repeated(), nullptr);
  EXPECT_EQ(ones.rest()[1'000'000], 2);
  EXPECT_EQ(seen->size(), 5u);  // 0, then 1 once
}

TEST(NonEmptyEndless, WhatNeedsEveryElementRaises) {
  auto ne = NonEmpty<int>::withRest(0, LazyList<int>::repeat(1));
  const std::vector<std::pair<const char*, std::function<void()>>> accessors{
      {"tail", [&] { (void)ne.tail(); }},
      {"size", [&] { (void)ne.size(); }},
      {"toList", [&] { (void)ne.toList(); }},
      {"toList&&", [&] { (void)NonEmpty<int>(ne).toList(); }},
      {"end", [&] { (void)ne.end(); }},
      {"suffix", [&] { (void)ne.suffix(0); }},
      {"show", [&] { (void)show(ne); }},
      {"for",
       [&] {
         // A range-for asks for end() before its first step, so it raises at once and does not
         // loop forever.
         for (int x : ne) (void)x;
       }},
  };
  for (const auto& [name, run] : accessors) {
    SCOPED_TRACE(name);
    EXPECT_THROW_TEXT(run(), ErrorCall, U"NonEmpty: endless list");
  }
  EXPECT_EQ(ne.head(), 0);  // still usable
}

TEST(NonEmptyEndless, ComparisonsWithEndlessLists) {
  auto ones = NonEmpty<int>::withRest(1, LazyList<int>::repeat(1));
  NonEmpty<int> copy = ones;
  EXPECT_TRUE(ones == copy);
  EXPECT_EQ(ones <=> copy, std::strong_ordering::equal);
  struct Case {
    NonEmpty<int> finite;
    std::strong_ordering order;  // finite <=> ones
  };
  // Set against 1, 1, 1, ...: a list that runs out while equal is less, {1, 1, 2} is greater at
  // its third element, and with heads 0 and 2 the head alone decides.
  const std::vector<Case> cases{{NonEmpty<int>(1), std::strong_ordering::less},
                                {NonEmpty<int>(1, {1, 1}), std::strong_ordering::less},
                                {NonEmpty<int>(1, {1, 2}), std::strong_ordering::greater},
                                {NonEmpty<int>(0, std::vector<int>{9}), std::strong_ordering::less},
                                {NonEmpty<int>(2), std::strong_ordering::greater}};
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(show(c.finite)));
    EXPECT_FALSE(c.finite == ones);
    EXPECT_FALSE(ones == c.finite);
    EXPECT_EQ(c.finite <=> ones, c.order);
    EXPECT_EQ(ones <=> c.finite, 0 <=> (c.order <=> 0));
  }
  // Two endless lists: different heads decide; equal heads leave two endless rests.
  auto twos = NonEmpty<int>::withRest(2, LazyList<int>::repeat(1));
  // Heads 1 and 2 differ, which settles the matter before the two endless rests would have to be
  // compared and raise.
  EXPECT_FALSE(ones == twos);
  EXPECT_EQ(ones <=> twos, std::strong_ordering::less);
  auto other = NonEmpty<int>::withRest(1, LazyList<int>::repeat(1));
  EXPECT_THROW_TEXT(ones == other, ErrorCall, U"LazyList ==: endless list");
  EXPECT_THROW_TEXT(ones <=> other, ErrorCall, U"LazyList compare: endless list");
}

// ---- Tree --------------------------------------------------------------------------------------

TEST(TreeEndless, RepeatIsOneNodeAllTheWayDown) {
  auto t = Tree<int>::repeat(7);
  EXPECT_TRUE(t.endless());
  EXPECT_TRUE(t.repeats());
  EXPECT_EQ(t.rootLabel(), 7);
  LazyList<Tree<int>> kids = t.children();
  EXPECT_TRUE(kids.endless());
  EXPECT_NE(kids.repeated(), nullptr);
  for (std::size_t i : {0, 1, 1'000'000}) {
    Tree<int> child = t.children()[i];
    EXPECT_TRUE(child.repeats());
    EXPECT_EQ(child.rootLabel(), 7);
    EXPECT_TRUE(child == t);  // the same node: equality stops at once
  }
  Tree<int> deep = t;
  // Goes down 1000 levels, taking child d at depth d, so a different position is used each time;
  // all of them lead back to the same node.
  for (int d = 0; d < 1000; ++d) deep = deep.children()[static_cast<std::size_t>(d)];
  EXPECT_TRUE(deep == t);
  EXPECT_THROW_TEXT(t.subForest(), ErrorCall, U"Tree: endless forest");
  // The labels agree but this is another node, so equality would have to compare the two endless
  // forests.
  EXPECT_THROW_TEXT(t == Tree<int>::repeat(7), ErrorCall, U"Tree: endless forest");
  EXPECT_THROW_TEXT(flatten(t), ErrorCall, U"Tree: endless forest");

  auto seen = std::make_shared<int>(0);
  auto mapped = fmap(
      [seen](int x) {
        ++*seen;
        return x * 3;
      },
      t);
  EXPECT_TRUE(mapped.repeats());
  EXPECT_EQ(mapped.rootLabel(), 21);
  EXPECT_EQ(mapped.children()[1'000'000].rootLabel(), 21);
  // The mapped root and the children read from it share a single result of f.
  EXPECT_EQ(*seen, 1);
}

TEST(TreeEndless, LazyNodeWithAGeneratedForest) {
  Calls calls = noCalls();
  auto forest = LazyList<Tree<int>>::generate([calls](std::size_t i) {
    calls->push_back(i);
    int n = static_cast<int>(i);
    // The child's label is the negated position, so a look two levels down shows which element was
    // reached.
    return Tree<int>::Node(n, {Tree<int>::Node(-n)});
  });
  auto t = Tree<int>::lazyNode(100, forest);
  EXPECT_TRUE(t.endless());
  EXPECT_FALSE(t.repeats());
  EXPECT_EQ(t.rootLabel(), 100);
  EXPECT_TRUE(calls->empty());
  EXPECT_EQ(t.children()[3].rootLabel(), 3);
  EXPECT_EQ(t.children()[3].subForest()[0].rootLabel(), -3);
  EXPECT_EQ(t.children()[2].rootLabel(), 2);
  // Position 3 was read first and needed 0 to 3. The later calls of children() give the same
  // forest, so nothing is computed again.
  EXPECT_EQ(*calls, upTo(4));  // one forest, shared by every look
  EXPECT_TRUE(t == t);
  EXPECT_THROW_TEXT(t.subForest(), ErrorCall, U"Tree: endless forest");
  EXPECT_THROW_TEXT(t == Tree<int>::lazyNode(100, forest.drop(1)), ErrorCall,
                    U"Tree: endless forest");
  // Both nodes have the same forest, so the labels 100 and 99 are the only difference, and it is
  // found without looking at the forest.
  EXPECT_FALSE(t == Tree<int>::lazyNode(99, forest));  // labels differ first
  // Its own forest is finite, with two trees, so it is not endless itself; flatten still raises
  // because it has to go through t.
  auto holder = Tree<int>::Node(0, {Tree<int>::Node(1), t});
  EXPECT_THROW_TEXT(flatten(holder), ErrorCall, U"Tree: endless forest");
  EXPECT_FALSE(holder.endless());
  EXPECT_EQ(holder.children().vector().size(), 2u);

  // A finite forest makes an ordinary node.
  auto finite = Tree<int>::lazyNode(1, LazyList<Tree<int>>{Tree<int>::Node(2), Tree<int>::Node(3)});
  EXPECT_FALSE(finite.endless());
  EXPECT_EQ(flatten(finite), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(finite, Tree<int>::Node(1, {Tree<int>::Node(2), Tree<int>::Node(3)}));
}

TEST(TreeEndless, FmapMapsOnlyTheNodesLookedAtBelowAnEndlessForest) {
  auto seen = std::make_shared<std::vector<int>>();
  auto f = [seen](int x) {
    seen->push_back(x);
    return x * 10;
  };
  // Child i is labelled 10 + i and has a single child labelled 110 + i, so each label tells both
  // its depth and its position.
  auto lazy = Tree<int>::lazyNode(3, LazyList<Tree<int>>::generate([](std::size_t i) {
                                    int n = 10 + static_cast<int>(i);
                                    return Tree<int>::Node(n, {Tree<int>::Node(n + 100)});
                                  }));
  auto t = Tree<int>::Node(1, {Tree<int>::Node(2), lazy, Tree<int>::Node(4)});
  auto m = fmap(f, t);
  // Sorted because the test fixes which nodes are mapped, not the order in which fmap visits them.
  std::sort(seen->begin(), seen->end());
  EXPECT_EQ(*seen, (std::vector<int>{1, 2, 3, 4}));  // the finite nodes and the endless one's label
  EXPECT_EQ(m.rootLabel(), 10);
  ASSERT_EQ(m.subForest().size(), 3u);
  EXPECT_EQ(m.subForest()[2].rootLabel(), 40);
  const Tree<int>& mapped = m.subForest()[1];
  EXPECT_TRUE(mapped.endless());
  EXPECT_EQ(mapped.rootLabel(), 30);
  // Cleared so that what follows counts only the mapping caused by reading children.
  seen->clear();
  Tree<int> second = mapped.children()[1];  // positions 0 and 1, each subtree mapped whole
  EXPECT_EQ(second.rootLabel(), 110);
  // The label below position 1 is 111, which maps to 1110.
  EXPECT_EQ(second.subForest()[0].rootLabel(), 1110);
  std::sort(seen->begin(), seen->end());
  EXPECT_EQ(*seen, (std::vector<int>{10, 11, 110, 111}));
  // Position 0 was mapped on the way to position 1, so this read leaves the count at four.
  EXPECT_EQ(mapped.children()[0].rootLabel(), 100);
  EXPECT_EQ(seen->size(), 4u);
}

// The tree below n whose i-th child is the tree below n + 1 + i, each built when first looked at.
Tree<long> below(long n) {
  // The recursive call sits inside the producer, so below returns after making one node. Each n is
  // captured by value, since the producer runs long after the call has ended.
  return Tree<long>::lazyNode(n, LazyList<Tree<long>>::generate([n](std::size_t i) {
                                return below(n + 1 + static_cast<long>(i));
                              }));
}

TEST(TreeEndless, ADeepWalkAndItsDestructionKeepTheStackFlat) {
  constexpr long depth = 100'000;
  auto seen = std::make_shared<long>(0);
  platform::testing::onSmallStack([&] {
    Tree<long> root = below(0);
    Tree<long> mapped = fmap(
        [seen](long x) {
          ++*seen;
          return -x;
        },
        root);
    // Further handles, moved down the chains while root and mapped keep hold of the tops. Each
    // step therefore releases no node, and both chains are still whole when the walk ends.
    Tree<long> cur = mapped;
    Tree<long> plain = root;
    for (long d = 1; d <= depth; ++d) {
      // Child 0 of the tree below n is the tree below n + 1, so after d steps the label is d, or
      // -d in the mapped tree.
      cur = cur.children()[0];
      plain = plain.children()[0];
    }
    EXPECT_EQ(cur.rootLabel(), -depth);
    EXPECT_EQ(plain.rootLabel(), depth);
    // One call for the root and one for each level, 100,001 in all: the walk reads child 0 alone,
    // so no sibling is mapped, and walking plain does not run f.
    EXPECT_EQ(*seen, depth + 1);
    // root and mapped hold the whole chains, destroyed here on the small stack.
  });
}

}  // namespace foundry::lazylist_test
