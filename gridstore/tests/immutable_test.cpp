/*
 * Builds immutable arrays from lists, pairs and functions, then checks what reading, updating,
 * mapping and listing them gives. Most cases run on both UArray and Array, because the two differ
 * where no element was supplied: the unboxed array reads 0, while the boxed one holds a
 * placeholder that fails when looked at. Two failure sources are kept apart by their texts: the
 * index type's own range check, and the array's check of the resulting offset against its element
 * count. Bounds with wrapped or inconsistent sizes exercise the second check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ranges>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::immutable_test {

using namespace data_array_base;
using namespace fixture;
using platform::ErrorCall;

namespace {

// A list that counts how many of its elements were looked at.
struct Watched {
  std::vector<Int> xs;
  mutable int looked = 0;
  auto view() const {
    // The count goes up at each dereference, so reading an element twice counts twice. The lambda
    // holds a pointer to this object, which therefore has to stay in place while the view is used.
    return xs | std::views::transform([this](Int x) {
             ++looked;
             return x;
           });
  }
};

using IntPairs = std::vector<std::pair<Int, Int>>;

}  // namespace

TEST(ListArray, ShortListLeavesTheRestToTheArrayType) {
  auto u = listArray<UArray<Int, Int>>(B{0, 4}, std::vector<Int>{1, 2, 3});
  EXPECT_EQ(elems(u), (std::vector<Int>{1, 2, 3, 0, 0}));
  auto a = listArray<Array<Int, Int>>(B{0, 4}, std::vector<Int>{1, 2, 3});
  EXPECT_EQ(at(a, 2), 3);
  // Building the array does not fail; only looking at index 3, which the list did not reach, does.
  EXPECT_THROW_TEXT(at(a, 3), ErrorCall, U"undefined array element");
}

TEST(ListArray, ReadsNoFurtherThanTheArraySize) {
  // This range has no practical end, so listArray must stop by the array's size and may not copy
  // or measure the list first.
  auto endless = std::views::iota(Int{10});
  auto u = listArray<UArray<Int, Int>>(B{0, 2}, endless);
  EXPECT_EQ(elems(u), (std::vector<Int>{10, 11, 12}));
  Watched w{{1, 2, 3, 4, 5}};
  auto v = w.view();
  auto a = listArray<Array<Int, Int>>(B{0, 2}, v);
  // Three looks for three elements: the fourth is not even peeked at. For the empty array below,
  // the first one stays untouched too.
  EXPECT_EQ(w.looked, 3);
  EXPECT_EQ(numElements(a), 3);
  w.looked = 0;
  auto e = listArray<UArray<Int, Int>>(B{1, 0}, v);
  EXPECT_EQ(w.looked, 0);
  EXPECT_EQ(numElements(e), 0);
}

TEST(ListArray, NegativeRangeSizeFailsEvenForAnEmptyList) {
  // An empty list brings no element to store, so the failure can only come from computing the
  // size.
  EXPECT_THROW_TEXT((listArray<UArray<Skewed, Int>>(skewed(-1), std::vector<Int>{})), ErrorCall,
                    negRangeText);
  // The boxed array sizes itself first, with the platform's failure of the same text.
  EXPECT_THROW_TEXT((listArray<Array<Skewed, Int>>(skewed(-1), std::vector<Int>{})), ErrorCall,
                    U"Negative range size");
}

TEST(ArrayBuild, RepeatedIndicesKeepTheLaterPair) {
  // Both pairs go to index 0 and the second wins, giving 2; index 1 gets no pair and reads 0.
  auto u = array<UArray<Int, Int>>(B{0, 1}, IntPairs{{0, 1}, {0, 2}});
  EXPECT_EQ(elems(u), (std::vector<Int>{2, 0}));
  auto a = array<Array<Int, Int>>(B{0, 1}, IntPairs{{1, 1}, {1, 2}, {0, 5}});
  EXPECT_EQ(elems(a), (std::vector<Int>{5, 2}));
  EXPECT_THROW_TEXT((array<UArray<Int, Int>>(B{0, 1}, IntPairs{{0, 1}, {2, 3}})), ErrorCall,
                    U"Ix{Int}.index: Index (2) out of range ((0,1))");
  // The index type accepts this index but yields offset 9 for an array of two elements, so the
  // array's own check has to catch it.
  EXPECT_THROW_TEXT(
      (array<Array<Crooked, Int>>(crooked(9), std::vector<std::pair<Crooked, Int>>{{{0}, 1}})),
      ErrorCall,
      U"Error in array index; 9 not in range [0..2)\nCallStack (from HasCallStack):\n"
      U"  error, called at Data/Array/Base:107:31 in gridstore:Data.Array.Base");
}

TEST(AccumArray, AppliesPairsInListOrderForBoxedAndUnboxed) {
  // Starting from 0, index 1 becomes 0 + 5 = 5 and then 5 + 7 = 12, index 0 becomes 1, and index 2
  // has no pair and keeps the initial 0.
  IntPairs ps{{1, 5}, {1, 7}, {0, 1}};
  EXPECT_EQ(elems(accumArray<UArray<Int, Int>>(std::plus<Int>(), 0, B{0, 2}, ps)),
            (std::vector<Int>{1, 12, 0}));
  EXPECT_EQ(elems(accumArray<Array<Int, Int>>(std::plus<Int>(), 0, B{0, 2}, ps)),
            (std::vector<Int>{1, 12, 0}));
  EXPECT_THROW_TEXT((accumArray<Array<Int, Int>>(std::plus<Int>(), 0, B{0, 2}, IntPairs{{3, 1}})),
                    ErrorCall, U"Ix{Int}.index: Index (3) out of range ((0,2))");
}

TEST(GenArray, AppliesTheFunctionToEveryIndex) {
  using P = std::pair<Int, Int>;
  // The second component runs fastest: (0,0), (0,1), (0,2), (1,0) and so on, so the elements show
  // the index order directly. Index (1,1) sits at offset 4 and holds 1 * 10 + 1 = 11.
  auto g = genArray<UArray<P, Int>>({{0, 0}, {1, 2}},
                                    [](const P& i) { return i.first * 10 + i.second; });
  EXPECT_EQ(elems(g), (std::vector<Int>{0, 1, 2, 10, 11, 12}));
  EXPECT_EQ(at(g, P{1, 1}), 11);
}

TEST(Indexing, AtChecksAtMaybeNeverFails) {
  auto a = listArray<UArray<Int, Int>>(B{1, 3}, std::vector<Int>{4, 5, 6});
  EXPECT_EQ(at(a, 3), 6);
  EXPECT_THROW_TEXT(at(a, 4), ErrorCall, U"Ix{Int}.index: Index (4) out of range ((1,3))");
  EXPECT_EQ(atMaybe(a, 1), platform::Just(Int{4}));
  EXPECT_EQ(atMaybe(a, 0), platform::Nothing);
  auto boxed = listArray<Array<Int, Int>>(B{1, 3}, std::vector<Int>{4});
  EXPECT_EQ(atMaybe(boxed, 9), platform::Nothing);
  // Nothing stands only for an index that is not in the array. Index 2 is inside the bounds but
  // was given no element, so looking at it raises the placeholder's failure.
  EXPECT_THROW_TEXT(atMaybe(boxed, 2), ErrorCall, U"undefined array element");
}

// The whole Int range has 2^64 indices, whose count wraps to 0: the array is empty, and `!?`
// must not read what its index type's `unsafeIndex` points at.
TEST(Indexing, AtMaybeNeverReadsOutsideTheArray) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  auto a = listArray<UArray<Int, Int>>(B{lo, hi}, std::vector<Int>{1, 2});
  EXPECT_EQ(numElements(a), 0);
  // 0 lies within the bounds, so comparing with the bounds alone would let it through; the offset
  // must also be checked against the count. Even lo, the first index, has no element when the
  // count is 0.
  EXPECT_EQ(atMaybe(a, 0), platform::Nothing);
  EXPECT_EQ(atMaybe(a, lo), platform::Nothing);
  // Here the index type gives offset 7 while the array has two elements, and atMaybe answers
  // Nothing where at would fail.
  auto c = listArray<UArray<Crooked, Int>>(crooked(7), std::vector<Int>{1, 2});
  EXPECT_EQ(atMaybe(c, Crooked{0}), platform::Nothing);
}

TEST(Listing, IndicesElemsAssocs) {
  auto a = listArray<UArray<Int, Char>>(B{5, 7}, std::vector<Char>{U'a', U'b', U'c'});
  EXPECT_EQ(indices(a), (std::vector<Int>{5, 6, 7}));
  EXPECT_EQ(elems(a), (std::vector<Char>{U'a', U'b', U'c'}));
  EXPECT_EQ(assocs(a), (std::vector<std::pair<Int, Char>>{{5, U'a'}, {6, U'b'}, {7, U'c'}}));
  // The upper bound lies below the lower one: a valid empty array, for which all three listings
  // are empty.
  auto e = listArray<Array<Int, Int>>(B{1, 0}, std::vector<Int>{});
  EXPECT_TRUE(elems(e).empty());
  EXPECT_TRUE(indices(e).empty());
  EXPECT_TRUE(assocs(e).empty());
}

TEST(Updating, UpdateAndAccumCopy) {
  auto a = listArray<UArray<Int, Int>>(B{0, 2}, std::vector<Int>{10, 20, 30});
  auto u = update(a, IntPairs{{2, 1}, {2, 2}});
  EXPECT_EQ(elems(u), (std::vector<Int>{10, 20, 2}));
  // The old element is the left operand: 10 - 1 = 9, then 9 - 2 = 7. Swapped operands would give
  // 11.
  auto c = accum(std::minus<Int>(), a, IntPairs{{0, 1}, {0, 2}});
  EXPECT_EQ(elems(c), (std::vector<Int>{7, 20, 30}));
  // The source is read again after both operations to show that they worked on copies.
  EXPECT_EQ(elems(a), (std::vector<Int>{10, 20, 30}));
  EXPECT_THROW_TEXT(update(a, IntPairs{{3, 0}}), ErrorCall,
                    U"Ix{Int}.index: Index (3) out of range ((0,2))");
  auto boxed = listArray<Array<Int, String>>(B{0, 1}, std::vector<String>{U"a", U"b"});
  auto bu = update(boxed, std::vector<std::pair<Int, String>>{{1, U"z"}});
  EXPECT_EQ(elems(bu), (std::vector<String>{U"a", U"z"}));
}

TEST(Mapping, AmapKeepsBoundsIxmapLooksUpTheSource) {
  auto a = listArray<UArray<Int, Int>>(B{10, 12}, std::vector<Int>{1, 2, 3});
  // The element type may change, here from Int to Double, while the bounds stay the same.
  auto d = amap([](Int x) { return platform::Double(x) / 2; }, a);
  EXPECT_EQ(bounds(d), (B{10, 12}));
  EXPECT_EQ(elems(d), (std::vector<platform::Double>{0.5, 1.0, 1.5}));
  // The function leads from an index of the new array to one of the source: new index 0 looks up
  // source index 10 and gets 1. In the failing call below, new index 3 leads to 13, past the
  // source's upper bound 12.
  auto m = ixmap(B{0, 2}, [](Int i) { return i + 10; }, a);
  EXPECT_EQ(elems(m), (std::vector<Int>{1, 2, 3}));
  EXPECT_THROW_TEXT(ixmap(
                        B{0, 3}, [](Int i) { return i + 10; }, a),
                    ErrorCall, U"Ix{Int}.index: Index (13) out of range ((10,12))");
  auto boxed = listArray<Array<Int, Int>>(B{0, 1}, std::vector<Int>{7, 8});
  auto rev = ixmap(B{0, 1}, [](Int i) { return 1 - i; }, boxed);
  EXPECT_EQ(elems(rev), (std::vector<Int>{8, 7}));
}

// Bounds of the whole Int range hold 2^64 indices, whose count wraps to 0: the array is empty,
// and every walk over the indices goes one index at a time against that count, so it fails at
// the first index or stops, instead of listing 2^64 indices.
TEST(WrappingBounds, WalksFailAtTheFirstIndexOrStop) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  auto src = listArray<UArray<Int, Int>>(B{0, 2}, std::vector<Int>{1, 2, 3});
  // i & 1 is 0 or 1, both valid in the source, so the failure can only come from checking the
  // first new index against a count of 0.
  EXPECT_THROW_TEXT(ixmap(B{lo, hi}, [](Int i) { return i & 1; }, src), ErrorCall, indexText0of0);
  auto boxed = listArray<Array<Int, Int>>(B{0, 2}, std::vector<Int>{1, 2, 3});
  EXPECT_THROW_TEXT(ixmap(B{lo, hi}, [](Int i) { return i & 1; }, boxed), ErrorCall, indexText0of0);

  auto wide = listArray<UArray<Int, Int>>(B{lo, hi}, std::vector<Int>{1, 2});
  // indices and elems stop at the count of 0 and return nothing, whereas assocs and show check the
  // first index against that count and fail. genArray also stops, giving an empty array.
  EXPECT_TRUE(indices(wide).empty());
  EXPECT_TRUE(elems(wide).empty());
  EXPECT_THROW_TEXT(assocs(wide), ErrorCall, indexText0of0);
  EXPECT_THROW_TEXT(platform::show(wide), ErrorCall, indexText0of0);
  EXPECT_EQ(numElements(genArray<UArray<Int, Int>>(B{lo, hi}, [](Int i) { return i; })), 0);
  auto wideBoxed = listArray<Array<Int, Int>>(B{lo, hi}, std::vector<Int>{1, 2});
  EXPECT_TRUE(indices(wideBoxed).empty());
  EXPECT_THROW_TEXT(assocs(wideBoxed), ErrorCall, indexText0of0);
}

}  // namespace foundry::immutable_test
