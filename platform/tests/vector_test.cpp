// Boxed vectors: deferred slots (computed once, when examined), slices,
// the mutable form, the failures, the interfaces, and the streams and bundles.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/data/vector.hpp>
#include <platform/data/vector_stream.hpp>

#include "expect_throw.hpp"

namespace foundry::vector_test {

using platform::Int;
using V = platform::Vector<Int>;
using platform::ErrorCall;

// The generator runs per slot, on first examination. The counter, captured by reference, shows
// which calls ran it, so the order of the expectations matters.
TEST(Vector, GeneratedElementsAreComputedOnceWhenExamined) {
  int calls = 0;
  V v = V::generate(5, [&calls](Int i) {
    ++calls;
    return i * i;
  });
  // Building the vector, asking its size and asking whether a slot is evaluated must not run the
  // generator.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(v.size(), 5);
  EXPECT_FALSE(v.isEvaluated(3));
  EXPECT_EQ(v[3], 9);
  EXPECT_TRUE(v.isEvaluated(3));
  EXPECT_EQ(v[3], 9);
  EXPECT_EQ(calls, 1);
  V tail = v.drop(2);  // a slice shares the slots, computed ones included
  EXPECT_EQ(tail[1], 9);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tail.toList(), (std::vector<Int>{4, 9, 16}));
  EXPECT_EQ(calls, 3);  // 2 and 4 computed now, 3 kept
}

// A failure stays confined to its slot: the neighbours still compute, and the failed slot throws
// the same error again while counting as evaluated.
TEST(Vector, AFailingElementFailsEveryTimeItIsExamined) {
  V v = V::generate(3, [](Int i) -> Int {
    if (i == 1) platform::error(U"no element 1");
    return i;
  });
  EXPECT_EQ(v[0], 0);
  EXPECT_THROW_TEXT(v[1], ErrorCall, U"no element 1");
  EXPECT_THROW_TEXT(v[1], ErrorCall, U"no element 1");
  EXPECT_TRUE(v.isEvaluated(1));
  EXPECT_EQ(v[2], 2);
}

TEST(Vector, CheckedPositionsAndLengths) {
  V v = V::fromList({1, 2, 3});
  EXPECT_EQ(v.at(2), 3);
  // The message holds the index asked for and the length, so the first position past the end gives
  // (3,3).
  EXPECT_THROW_TEXT(v.at(3), ErrorCall, U"index out of bounds (3,3)");
  EXPECT_THROW_TEXT(v.at(-1), ErrorCall, U"index out of bounds (-1,3)");
  EXPECT_EQ(v.atMaybe(5), std::nullopt);
  EXPECT_EQ(v.slice(1, 2).toList(), (std::vector<Int>{2, 3}));
  // The arguments are start and count; the message reports the end, 2 + 2 = 4, against length 3.
  EXPECT_THROW_TEXT(v.slice(2, 2), ErrorCall, U"index out of bounds (4,3)");
  EXPECT_THROW_TEXT(V::generate(-2, [](Int i) { return i; }), ErrorCall, U"negative vector length (-2)");
  EXPECT_EQ(v.take(10).size(), 3);
  EXPECT_TRUE(v.drop(10).null());
}

// A count below 0 takes nothing and drops nothing; one beyond the length takes or drops it all.
TEST(Vector, TakeAndDropClampTheirCount) {
  struct Case {
    Int n;
    std::vector<Int> taken, dropped;
  };
  // Each row holds the count, then what take and drop must give for 1, 2, 3. Together the two
  // results make up the whole slice, whatever the count.
  const Case cases[] = {{-5, {}, {1, 2, 3}}, {-1, {}, {1, 2, 3}}, {0, {}, {1, 2, 3}},
                        {1, {1}, {2, 3}},    {3, {1, 2, 3}, {}},  {4, {1, 2, 3}, {}}};
  V v = V::fromList({0, 1, 2, 3, 4}).slice(1, 3);  // a slice: the counts are relative to it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(v.take(c.n).toList(), c.taken);
    EXPECT_EQ(v.drop(c.n).toList(), c.dropped);
  }
}

TEST(Vector, MutableVectorsReadWriteFreezeThaw) {
  using MV = platform::IOVector<Int>;
  // New slots hold no value, and reading one before a write throws instead of giving a default.
  MV m = MV::unsafeNew(3);
  EXPECT_THROW_TEXT(m.read(0), ErrorCall, U"uninitialised vector element");
  EXPECT_THROW_TEXT(m.write(3, 1), ErrorCall, U"index out of bounds (3,3)");
  m.write(0, 10);
  m.write(1, 11);
  m.writeLazy(2, platform::Lazy<Int>([] { return Int{12}; }));
  // The function comes first, then the index: slot 1 goes from 11 to 22.
  m.modify([](Int x) { return x * 2; }, 1);
  // This must come before the write of 99, which shows that freeze took a copy: slot 0 of it stays
  // 10.
  V copy = m.freeze();
  m.write(0, 99);
  EXPECT_EQ(copy.toList(), (std::vector<Int>{10, 22, 12}));  // the copy kept its slots
  // Taken after the write, so slot 0 is 99. The test does not write to m again from here on.
  V shared = m.unsafeFreeze();
  EXPECT_EQ(shared[0], 99);
  // Thawing copies too: writing 0 to slot 2 here leaves the 12 in the frozen vector.
  auto again = copy.thaw<platform::RealWorld>();
  again.write(2, 0);
  EXPECT_EQ(copy[2], 12);
  // The argument is the number of slots to add, not the new length: 3 + 2 = 5. Old elements are
  // carried over, and the added slots start uninitialised.
  auto grown = again.grow(2);
  EXPECT_EQ(grown.length(), 5);
  EXPECT_EQ(grown.read(1), 22);
  EXPECT_THROW_TEXT(grown.read(4), ErrorCall, U"uninitialised vector element");
}

TEST(Vector, Interfaces) {
  V v = V::fromList({3, 1, 2});
  EXPECT_EQ(platform::show(v), U"[3,1,2]");
  EXPECT_EQ(v, V::fromList({3, 1, 2}));
  // Ordering is lexicographic, and a proper prefix sorts before the longer vector.
  EXPECT_LT(V::fromList({1, 2}), V::fromList({1, 3}));
  EXPECT_LT(V::fromList({1, 2}), V::fromList({1, 2, 0}));
  EXPECT_EQ(platform::hash(v), platform::hash(V::fromList({3, 1, 2})));
  EXPECT_EQ(platform::sum(v), 6);
  int calls = 0;
  // Mapping is deferred as well: no call until a slot is examined, then one call for that slot
  // alone.
  auto doubled = platform::fmap([&calls](Int x) {
    ++calls;
    return x * 2;
  }, v);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(doubled[0], 6);
  EXPECT_EQ(calls, 1);
  // One empty result empties the whole: 3 passes the test, but 1 and 2 do not.
  auto t = platform::traverse([](Int x) { return x > 2 ? platform::Just(x) : platform::Maybe<Int>(); }, v);
  EXPECT_FALSE(t.has_value());
  Int r = v.ifoldr([](Int i, Int x, Int acc) { return acc * 10 + i * x; }, Int{0});
  EXPECT_EQ(r, 410);  // from the last element: ((0 * 10 + 2 * 2) * 10 + 1 * 1) * 10 + 0 * 3
  // With a lazy rest the fold can stop early. Index 0 forces the rest, index 1 returns its element
  // 1 without forcing, so neither index 2 nor the initial -1 contributes.
  Int lazy = v.ifoldr([](Int i, Int x, const platform::Lazy<Int>& rest) { return i == 1 ? x : rest.force(); },
                      Int{-1});
  EXPECT_EQ(lazy, 1);
}

TEST(Vector, SizeHints) {
  using platform::Size;
  // Two hints and the expected results, which must hold in either argument order.
  struct Row {
    Size a, b, larger, smaller;
  };
  // An upper bound may stand for fewer elements, so the smaller of Exact(3) and Max(5) is only
  // Max(3), while the larger of Exact(7) and Max(5) is surely Exact(7). Unknown makes the larger
  // unknown, but the smaller is still bounded by the other side.
  const Row rows[] = {
      {Size::Exact(3), Size::Exact(5), Size::Exact(5), Size::Exact(3)},
      {Size::Exact(7), Size::Max(5), Size::Exact(7), Size::Max(5)},
      {Size::Exact(3), Size::Max(5), Size::Max(5), Size::Max(3)},
      {Size::Max(3), Size::Max(5), Size::Max(5), Size::Max(3)},
      {Size::Unknown(), Size::Exact(2), Size::Unknown(), Size::Max(2)},
      {Size::Unknown(), Size::Unknown(), Size::Unknown(), Size::Unknown()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(platform::utf8(platform::show(r.a) + U" " + platform::show(r.b)));
    EXPECT_EQ(platform::larger(r.a, r.b), r.larger);
    EXPECT_EQ(platform::larger(r.b, r.a), r.larger);
    EXPECT_EQ(platform::smaller(r.a, r.b), r.smaller);
    EXPECT_EQ(platform::smaller(r.b, r.a), r.smaller);
  }
  EXPECT_EQ(platform::show(Size::Exact(-1)), U"Exact (-1)");
}

TEST(Vector, StreamsAndBundles) {
  V a = V::fromList({1, 2, 3});
  V b = V::fromList({10, 20});
  auto zipped = platform::bundleZipWith([](Int x, Int y) { return x + y; }, platform::bundle(a),
                                        platform::bundle(b));
  // Zipping ends with the shorter input, so the hint is the smaller of 3 and 2.
  EXPECT_EQ(zipped.size, platform::Size::Exact(2));
  EXPECT_EQ(platform::unstream(zipped).toList(), (std::vector<Int>{11, 22}));
  // The element stream steps: a is stepped to its element, then b; Skips count as steps.
  auto s = platform::streamZipWith([](Int x, Int y) { return x * y; }, platform::streamOf<platform::IdentityK>(a),
                                   platform::streamOf<platform::IdentityK>(b));
  std::vector<Int> out;
  platform::StreamState st = s.initial();
  int steps = 0;
  // The stream is driven by hand to count its steps. Done is tested first, as it ends the loop
  // before a next state is asked for; a Skip adds no element but still moves the state on.
  for (;;) {
    auto r = platform::runIdentity(s.step(st));
    ++steps;
    if (r.isDone()) break;
    if (r.isYield()) out.push_back(r.element());
    st = r.next();
  }
  EXPECT_EQ(out, (std::vector<Int>{10, 40}));
  EXPECT_EQ(steps, 6);  // a, b, a, b, a (3 pending), b Done
  // A bundle without a bound grows its buffer as the elements come.
  using Id = platform::IdentityK;
  auto count = platform::Stream<Id, Int>::unfold(
      [](const Int& i) {
        using R = platform::Step<Int, Int>;
        return platform::Identity<R>{i < 100 ? R::Yield(i, i + 1) : R::Done()};
      },
      Int{0});
  // The chunk stream is done at once and the size is unknown, so the 100 elements can come only
  // from the element stream.
  platform::Bundle<Id, V, Int> unknown{count, platform::Stream<Id, platform::Chunk<Int>>::unfold(
      [](const Int&) { return platform::Identity<platform::Step<Int, platform::Chunk<Int>>>{
          platform::Step<Int, platform::Chunk<Int>>::Done()}; }, Int{0}),
      std::nullopt, platform::Size::Unknown()};
  V built = platform::unstream(unknown);
  EXPECT_EQ(built.size(), 100);
  EXPECT_EQ(built[99], 99);
  // The chunk stream of a vector's bundle writes every element.
  auto chunks = platform::bundle(a).chunks;
  auto first = platform::runIdentity(chunks.step(chunks.initial()));
  ASSERT_TRUE(first.isYield());
  // The chunk's count sizes the buffer, which must exist before the chunk writes itself into it.
  auto m = platform::IOVector<Int>::unsafeNew(first.element().count);
  first.element().write(m);
  EXPECT_EQ(m.unsafeFreeze().toList(), a.toList());
  // One chunk covers the whole vector, so the next step is Done.
  EXPECT_TRUE(platform::runIdentity(chunks.step(first.next())).isDone());
}

}  // namespace foundry::vector_test
