/*
 * Exercises the mutable array operations on boxed arrays in IO, strict ST and lazy ST, with a few
 * unboxed arrays for contrast. The usual path is to build an array with one of the makers, change
 * or copy it, and compare what readArray, getElems or getAssocs gives back. Two rules recur: a
 * slot that was never written fails with bottomText when its value is needed, and an index is
 * checked against the bounds before an element is touched. FailingTail and LazyInt supply lists
 * and elements whose evaluation can fail, which makes the order of evaluation visible.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <ranges>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "Data/Array/IO/Internals.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::mutable_test {

using namespace data_array_base;
using namespace fixture;
using platform::ErrorCall;
using platform::Lazy;
using platform::RealWorld;

namespace {

constexpr auto io = platform::ioContext;

// A list of `cells` elements whose next cell fails to evaluate.
class FailingTail {
 public:
  explicit FailingTail(Int cells) : cells_(cells) {}
  struct Sentinel {};
  class Iterator {
   public:
    using value_type = Int;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(Int cells) : cells_(cells) {}
    // The elements are 0, 10, 20 and so on, so a value tells which position it came from.
    Int operator*() const { return k_ * 10; }
    Iterator& operator++() {
      ++k_;
      return *this;
    }
    void operator++(int) { ++k_; }
    friend bool operator==(const Iterator& i, Sentinel) {
      // The comparison with the end never yields true: it throws once k_ reaches cells_. A
      // consumer that stops by count, without asking for one more cell, would therefore not see
      // the failure.
      if (i.k_ == i.cells_) throw std::runtime_error("cell fails");
      return false;
    }

   private:
    Int cells_ = 0;
    Int k_ = 0;
  };
  Iterator begin() const { return Iterator(cells_); }
  Sentinel end() const { return {}; }

 private:
  Int cells_;
};

using LazyInt = Lazy<Int>;

}  // namespace

TEST(NewListArray, BoxedPositionsPastTheListAreUndefined) {
  auto m = newListArray<IOArray<Int, String>>(io, B{1, 3}, std::vector<String>{U"a", U"b"});
  EXPECT_EQ(readArray(io, m, 1), U"a");
  EXPECT_EQ(readArray(io, m, 2), U"b");
  // The list ended before slot 3. String is not a deferred type, so the read itself fails instead
  // of handing out a placeholder.
  EXPECT_THROW_TEXT(readArray(io, m, 3), ErrorCall, bottomText);
}

TEST(NewListArray, ExaminesTheCellAfterTheLastElement) {
  // The three slots can take 0, 10 and 20, yet the fill still asks whether a fourth cell exists,
  // and with FailingTail(3) that comparison throws at k_ = 3.
  EXPECT_THROW((newListArray<IOArray<Int, Int>>(io, B{1, 3}, FailingTail(3))), std::runtime_error);
  // With one more cell the question at k_ = 3 is answered, and the failure waiting at k_ = 4 is
  // not reached. The fourth element, 30, has no slot and is not stored.
  auto m = newListArray<IOArray<Int, Int>>(io, B{1, 3}, FailingTail(4));
  EXPECT_EQ(getElems(io, m), (std::vector<Int>{0, 10, 20}));
  auto s = platform::runST([](auto st) {
    // The list is longer than the bounds, so 5 is dropped.
    auto u = listUArrayST(st, B{0, 1}, std::vector<Int>{3, 4, 5});
    return getElems(st, u);
  });
  EXPECT_EQ(s, (std::vector<Int>{3, 4}));
}

TEST(NewGenArray, RunsTheGeneratorInIndexOrder) {
  std::vector<Int> seen;
  // The generator receives the index itself, 3 to 5, and not an offset from 0. Its side effects
  // run in that order, which `seen` records.
  auto m = newGenArray<IOArray<Int, Int>>(io, B{3, 5}, [&](Int i) {
    seen.push_back(i);
    return i * i;
  });
  EXPECT_EQ(seen, (std::vector<Int>{3, 4, 5}));
  EXPECT_EQ(getElems(io, m), (std::vector<Int>{9, 16, 25}));
}

TEST(ReadWrite, ChecksTheIndexBeforeTouchingTheArray) {
  auto m = newArray<IOArray<Int, Int>>(io, B{0, 2}, Int{1});
  writeArray(io, m, 2, Int{7});
  EXPECT_EQ(readArray(io, m, 2), 7);
  // The bounds end at 2, so this write is refused; the getElems at the end shows that no element
  // changed.
  EXPECT_THROW_TEXT(writeArray(io, m, 3, Int{9}), ErrorCall,
                    U"Ix{Int}.index: Index (3) out of range ((0,2))");
  EXPECT_THROW_TEXT(readArray(io, m, 3), ErrorCall,
                    U"Ix{Int}.index: Index (3) out of range ((0,2))");
  EXPECT_EQ(getElems(io, m), (std::vector<Int>{1, 1, 7}));
}

// With deferred elements, modifyArray stores the application unevaluated; modifyArray' evaluates
// it first and keeps the old element when that fails.
TEST(ModifyArray, PrimeFormEvaluatesBeforeStoring) {
  // Calling this builds a deferred element and runs nothing; the throw happens in force(). It
  // captures x by value, so the old element stays available to the computation after its slot has
  // been overwritten.
  auto failing = [](const LazyInt& x) {
    return LazyInt([x]() -> Int { throw std::runtime_error("bad " + std::to_string(x.force())); });
  };
  auto m = newArray<IOArray<Int, LazyInt>>(io, B{0, 0}, LazyInt::ready(5));
  EXPECT_NO_THROW(modifyArray(io, m, 0, failing));
  // The store went through, so slot 0 now holds the failing computation and the error appears only
  // here.
  EXPECT_THROW((void)readArray(io, m, 0).force(), std::runtime_error);
  // Puts a good element back, because the next check needs 5 as the old element that must survive.
  writeArray(io, m, 0, LazyInt::ready(5));
  EXPECT_THROW(modifyArrayPrime(io, m, 0, failing), std::runtime_error);
  EXPECT_EQ(readArray(io, m, 0).force(), 5);
  modifyArrayPrime(io, m, 0, [](const LazyInt& x) { return LazyInt::ready(x.force() + 1); });
  EXPECT_EQ(readArray(io, m, 0).force(), 6);
}

TEST(Listing, GetElemsAndGetAssocs) {
  auto empty = newArray<IOArray<Int, Int>>(io, B{1, 0}, Int{0});
  EXPECT_TRUE(getElems(io, empty).empty());
  using P = std::pair<Int, Int>;
  // Pair indices run with the second component fastest, so 2 lands at (0,1) and 3 at (1,0).
  auto m = newListArray<IOArray<P, Int>>(io, {{0, 0}, {1, 1}}, std::vector<Int>{1, 2, 3, 4});
  EXPECT_EQ(getAssocs(io, m),
            (std::vector<std::pair<P, Int>>{{{0, 0}, 1}, {{0, 1}, 2}, {{1, 0}, 3}, {{1, 1}, 4}}));
}

TEST(Mapping, MapArrayAndMapIndices) {
  auto src = newListArray<IOArray<Int, Int>>(io, B{10, 12}, std::vector<Int>{1, 2, 3});
  // The mapping may change the element type: each Int x becomes a String of x stars.
  auto doubled = mapArray(io, [](Int x) { return String(static_cast<std::size_t>(x), U'*'); }, src);
  EXPECT_EQ(getElems(io, doubled), (std::vector<String>{U"*", U"**", U"***"}));
  // The function leads from a new index to an old one: new index 0 reads old index 10. The bounds
  // passed in are those of the new array.
  auto moved = mapIndices(io, B{0, 2}, [](Int i) { return i + 10; }, src);
  EXPECT_EQ(getElems(io, moved), (std::vector<Int>{1, 2, 3}));
  // New index 3 leads to 13, past the source's last index 12, so the message names the source's
  // bounds and not the new ones.
  EXPECT_THROW_TEXT(mapIndices(
                        io, B{0, 3}, [](Int i) { return i + 10; }, src),
                    ErrorCall, U"Ix{Int}.index: Index (13) out of range ((10,12))");
}

TEST(FreezeThaw, CopiesAreIndependent) {
  auto m = newListArray<IOArray<Int, Int>>(io, B{0, 1}, std::vector<Int>{1, 2});
  auto frozen = freeze<Array<Int, Int>>(io, m);
  // The frozen array must still give 1 after this write, which holds only if freeze copied the
  // elements.
  writeArray(io, m, 0, Int{9});
  EXPECT_EQ(at(frozen, 0), 1);
  auto thawed = thaw<IOArray<Int, Int>>(io, frozen);
  writeArray(io, thawed, 1, Int{8});
  EXPECT_EQ(at(frozen, 1), 2);
  // By now m holds {9, 2}: the write of 8 went to the thawed copy alone.
  auto unboxed = freeze<UArray<Int, Int>>(io, m);
  EXPECT_EQ(elems(unboxed), (std::vector<Int>{9, 2}));
  auto back = thaw<IOArray<Int, Int>>(io, unboxed);
  EXPECT_EQ(getElems(io, back), (std::vector<Int>{9, 2}));
  auto empty = thaw<IOArray<Int, Int>>(io, listArray<Array<Int, Int>>(B{1, 0}, std::vector<Int>{}));
  EXPECT_EQ(getNumElements(io, empty), 0);
}

TEST(FreezeThaw, BoxedCopiesKeepUndefinedElementsUndefined) {
  auto m = newArray_<IOArray<Int, Int>>(io, B{0, 1});
  writeArray(io, m, 0, Int{3});
  // Slot 1 is copied without being evaluated, so the freeze succeeds and the failure waits for
  // at().
  auto frozen = freeze<Array<Int, Int>>(io, m);
  EXPECT_EQ(at(frozen, 0), 3);
  EXPECT_THROW_TEXT(at(frozen, 1), ErrorCall, bottomText);
  auto again = thaw<IOArray<Int, Int>>(io, frozen);
  EXPECT_THROW_TEXT(readArray(io, again, 1), ErrorCall, bottomText);
  // An unboxed target evaluates every element it stores.
  EXPECT_THROW_TEXT((freeze<UArray<Int, Int>>(io, m)), ErrorCall, bottomText);
}

TEST(BoxedBuilders, ListArraySTAndUnsafeAccumArrayST) {
  auto r = platform::runST([](auto st) {
    // One element for three slots leaves offsets 1 and 2 undefined, and the freeze below carries
    // that over into the result.
    auto a = listArrayST(st, B{0, 2}, std::vector<String>{U"x"});
    // Both pairs go to offset 1 and are applied in list order: 1 * 10 + 2 = 12, then 12 * 10 + 3 =
    // 123. The reverse order would give 132, so the result also fixes the order. Offset 0 keeps
    // the initial 1.
    auto acc = unsafeAccumArrayST(
        st, [](Int x, Int v) { return x * 10 + v; }, Int{1}, B{0, 1},
        std::vector<std::pair<Int, Int>>{{1, 2}, {1, 3}});
    return std::make_pair(freeze<Array<Int, String>>(st, a), getElems(st, acc));
  });
  EXPECT_EQ(at(r.first, 0), U"x");
  EXPECT_THROW_TEXT(at(r.first, 1), ErrorCall, bottomText);
  EXPECT_EQ(r.second, (std::vector<Int>{1, 123}));
}

TEST(LazyST, BoxedArraysWorkInTheLazyThread) {
  Lazy<std::vector<Int>> r = platform::runLazyST([](auto st) {
    using S = platform::StateOf<decltype(st)>;
    auto m = newArray<STArray<S, Int, Int>>(st, B{0, 2}, Int{0});
    writeArray(st, m, 1, Int{5});
    return getElems(st, m);
  });
  // Nothing has asked for the result yet, so the computation is still pending; force() runs it,
  // and the write must still come before the listing.
  EXPECT_FALSE(r.isEvaluated());
  EXPECT_EQ(r.force(), (std::vector<Int>{0, 5, 0}));
}

// The mutable walks over bounds whose 2^64 indices wrap the count to 0 (see immutable_test.cpp).
TEST(WrappingBounds, MutableWalksFailAtTheFirstIndex) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  auto wide = newArray<IOArray<Int, Int>>(io, B{lo, hi}, Int{0});
  EXPECT_EQ(getNumElements(io, wide), 0);
  EXPECT_TRUE(getElems(io, wide).empty());
  // The listing of elements goes by the count and is empty, while getAssocs walks the indices and
  // fails at the first one, whose offset 0 is not below a size of 0.
  EXPECT_THROW_TEXT(getAssocs(io, wide), ErrorCall, indexText0of0);
  auto src = newListArray<IOArray<Int, Int>>(io, B{0, 1}, std::vector<Int>{5, 6});
  // i & 1 stays within the source's bounds 0 to 1, so the failure comes from indexing the new
  // array, whose count is 0, and not from the source.
  EXPECT_THROW_TEXT(
      mapIndices(io, B{lo, hi}, [](Int i) { return i & 1; }, src), ErrorCall, indexText0of0);
  int calls = 0;
  auto counted = [&](Int i) {
    ++calls;
    return i;
  };
  EXPECT_THROW_TEXT((newGenArray<IOArray<Int, Int>>(io, B{lo, hi}, counted)), ErrorCall,
                    indexText0of0);
  // The generator has already run for the first index when the failure comes, and it does not run
  // for a second.
  EXPECT_EQ(calls, 1);
  auto wideU = newArray<data_array_io_internals::IOUArray<Int, Int>>(io, B{lo, hi}, Int{0});
  EXPECT_THROW_TEXT(getAssocs(io, wideU), ErrorCall, indexText0of0);
}

// With a deferred element type, a slot that `newArray_` made holds the shared placeholder: it is
// read, listed, copied and mapped freely, and only forcing it fails.
TEST(DeferredElements, UnsetSlotsFailOnlyWhenForced) {
  auto m = newArray_<IOArray<Int, LazyInt>>(io, B{0, 2});
  writeArray(io, m, 1, LazyInt::ready(7));
  LazyInt unset = readArray(io, m, 0);
  EXPECT_THROW_TEXT(unset.force(), ErrorCall, bottomText);
  std::vector<LazyInt> listed = getElems(io, m);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1].force(), 7);
  EXPECT_THROW_TEXT(listed[2].force(), ErrorCall, bottomText);
  // The function returns a new deferred element, so mapping over the unset slots does not force
  // them. Slot 1 gives 7 + 1 = 8.
  auto plusOne =
      mapArray(io, [](const LazyInt& x) { return LazyInt([x] { return x.force() + 1; }); }, m);
  EXPECT_EQ(readArray(io, plusOne, 1).force(), 8);
  EXPECT_THROW_TEXT(readArray(io, plusOne, 2).force(), ErrorCall, bottomText);
  EXPECT_EQ(getAssocs(io, m).size(), 3u);
  Array<Int, LazyInt> frozen = freeze<Array<Int, LazyInt>>(io, m);
  EXPECT_THROW_TEXT(at(frozen, 2).force(), ErrorCall, bottomText);
  auto listedST = platform::runST([](auto st) {
    // A list that ends early leaves a deferred slot in the same state: listed without trouble,
    // failing when forced.
    auto a = listArrayST(st, B{0, 1}, std::vector<LazyInt>{LazyInt::ready(1)});
    return getElems(st, a);
  });
  EXPECT_THROW_TEXT(listedST[1].force(), ErrorCall, bottomText);
  // A plain element type cannot hold the placeholder: reading the slot fails at once.
  auto plain = newArray_<IOArray<Int, Int>>(io, B{0, 0});
  EXPECT_THROW_TEXT(readArray(io, plain, 0), ErrorCall, bottomText);
}

}  // namespace foundry::mutable_test
