// Every operation over each index type of the platform: its integer implementation (narrow and
// wide, signed and unsigned, bounds at the ends of the type), characters, Booleans, the unit,
// pairs and tuples. Immutable operations run on `UArray`, mutable ones on `IOArray`: the index
// type reaches the generic operations, not the storage. The expected text forms are written out
// per type; the expected lists come from `range` of the bounds.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"

namespace {

using namespace data_array_base;
using platform::Char;
using platform::Int;
using platform::String;
using platform::Unit;
using platform::unit;

constexpr auto io = platform::ioContext;

// Bounds of a few indices of I and the text form of the Int array over them holding 10, 20, ...
template <class I>
struct Sample;
// The lower bound is negative, so an index cannot serve as its own offset: -1 is at offset 0 and
// holds 10.
template <>
struct Sample<platform::Int8> {
  static constexpr std::pair<platform::Int8, platform::Int8> bounds{-1, 1};
  static constexpr const char32_t* shown = U"array (-1,1) [(-1,10),(0,20),(1,30)]";
};
// The upper bound is the largest Int32. A walk that steps past the last index before testing for
// the end would overflow here.
template <>
struct Sample<platform::Int32> {
  static constexpr std::pair<platform::Int32, platform::Int32> bounds{2147483646, 2147483647};
  static constexpr const char32_t* shown =
      U"array (2147483646,2147483647) [(2147483646,10),(2147483647,20)]";
};
// Both bounds lie at the top of the unsigned 64-bit range and do not fit a signed 64-bit integer,
// so the text form must print them as unsigned.
template <>
struct Sample<platform::Word> {
  static constexpr std::pair<platform::Word, platform::Word> bounds{18446744073709551614u,
                                                                    18446744073709551615u};
  static constexpr const char32_t* shown =
      U"array (18446744073709551614,18446744073709551615) "
      U"[(18446744073709551614,10),(18446744073709551615,20)]";
};
template <>
struct Sample<Char> {
  static constexpr std::pair<Char, Char> bounds{U'x', U'z'};
  static constexpr const char32_t* shown = U"array ('x','z') [('x',10),('y',20),('z',30)]";
};
template <>
struct Sample<bool> {
  static constexpr std::pair<bool, bool> bounds{false, true};
  static constexpr const char32_t* shown = U"array (False,True) [(False,10),(True,20)]";
};
// Both bounds are the only value of the type, which gives one element; the first and the last
// index coincide in the checks below.
template <>
struct Sample<Unit> {
  static constexpr std::pair<Unit, Unit> bounds{unit, unit};
  static constexpr const char32_t* shown = U"array ((),()) [((),10)]";
};
using IntBool = std::pair<Int, bool>;
// The second component varies fastest, so (0,True) comes before (1,False) and holds 20.
template <>
struct Sample<IntBool> {
  static constexpr std::pair<IntBool, IntBool> bounds{{0, false}, {1, true}};
  static constexpr const char32_t* shown =
      U"array ((0,False),(1,True)) "
      U"[((0,False),10),((0,True),20),((1,False),30),((1,True),40)]";
};
using BoolCharUnit = std::tuple<bool, Char, Unit>;
// The rightmost component that has more than one value varies fastest; the unit adds no further
// indices, so there are 2 * 2 * 1 = 4.
template <>
struct Sample<BoolCharUnit> {
  static inline const std::pair<BoolCharUnit, BoolCharUnit> bounds{{false, U'a', unit},
                                                                   {true, U'b', unit}};
  static constexpr const char32_t* shown =
      U"array ((False,'a',()),(True,'b',())) [((False,'a',()),10),((False,'b',()),20),"
      U"((True,'a',()),30),((True,'b',()),40)]";
};

// The indices of the sample bounds (by value: `range` of Bool is a std::vector<bool>), the
// elements 10, 20, ... and their associations.
template <class I>
struct Model {
  // Initialized before the constructor body runs, which derives the three lists from it.
  std::pair<I, I> b = Sample<I>::bounds;
  std::vector<I> is;
  std::vector<Int> xs;
  std::vector<std::pair<I, Int>> pairs;
  // Fills the three lists in step, so position k describes the same element in each: index k of
  // the range with the value (k + 1) * 10.
  Model() {
    // The range is listed anew in every round, which stays cheap only because a sample has a
    // handful of indices.
    for (std::size_t k = 0; k < platform::range(b).size(); ++k) {
      I i = platform::range(b)[k];
      is.push_back(i);
      xs.push_back(static_cast<Int>(k + 1) * 10);
      pairs.emplace_back(i, xs.back());
    }
  }
};

// Takes one array through reading, showing, rebuilding and updating. The expected values come from
// Model, and a itself is not changed, so the later checks can still rely on its first contents.
template <class A, class I>
void checkImmutable() {
  SCOPED_TRACE(typeid(A).name());
  Model<I> m;
  A a = listArray<A>(m.b, m.xs);
  EXPECT_EQ(bounds(a), m.b);
  EXPECT_EQ(numElements(a), static_cast<Int>(m.xs.size()));
  EXPECT_EQ(indices(a), m.is);
  EXPECT_EQ(elems(a), m.xs);
  EXPECT_EQ(assocs(a), m.pairs);
  for (const auto& [i, x] : m.pairs) {
    EXPECT_EQ(at(a, i), x);
    EXPECT_EQ(atMaybe(a, i), platform::Just(x));
  }
  String shown;
  // showsIArray writes into the string passed to it, which starts empty here so that it holds just
  // this array's text.
  showsIArray(0, a, shown);
  EXPECT_EQ(shown, Sample<I>::shown);

  // Reversing the pairs changes the order of the writes but not the index each value goes to.
  std::vector<std::pair<I, Int>> backwards(m.pairs.rbegin(), m.pairs.rend());
  EXPECT_EQ(elems(array<A>(m.b, backwards)), m.xs);
  EXPECT_EQ(elems(genArray<A>(m.b, [&](const I& i) { return at(a, i); })), m.xs);
  // Both copies of a pair go to the same index: the first element becomes 0 + 10 + 10 = 20.
  std::vector<std::pair<I, Int>> twice = m.pairs;
  twice.insert(twice.end(), m.pairs.begin(), m.pairs.end());
  std::vector<Int> doubled;
  for (Int x : m.xs) doubled.push_back(2 * x);
  EXPECT_EQ(elems(accumArray<A>(std::plus<Int>(), Int{0}, m.b, twice)), doubled);
  EXPECT_EQ(elems(accum(std::plus<Int>(), a, m.pairs)), doubled);
  // The last index is the one most easily lost to an error in the size, so the update is checked
  // there.
  EXPECT_EQ(at(update(a, std::vector<std::pair<I, Int>>{{m.is.back(), 99}}), m.is.back()), 99);
  EXPECT_EQ(elems(amap([](Int x) { return 2 * x; }, a)), doubled);
  EXPECT_EQ(elems(ixmap(m.b, [](const I& i) { return i; }, a)), m.xs);
}

// Follows one mutable array through its life: fill, read, copy by generating and mapping, change
// in place, freeze and thaw. The expected lists describe the original contents, so the copies are
// checked before the first change.
template <class A, class B, class I>
void checkMutable() {
  SCOPED_TRACE(typeid(A).name());
  Model<I> m;
  A a = newListArray<A>(io, m.b, m.xs);
  EXPECT_EQ(getBounds(io, a), m.b);
  EXPECT_EQ(getNumElements(io, a), static_cast<Int>(m.xs.size()));
  EXPECT_EQ(getElems(io, a), m.xs);
  EXPECT_EQ(getAssocs(io, a), m.pairs);
  for (const auto& [i, x] : m.pairs) EXPECT_EQ(readArray(io, a, i), x);

  // Comparing the recorded indices with the model shows that each was visited once and in
  // ascending order, which the elements alone would not.
  std::vector<I> seen;
  A g = newGenArray<A>(io, m.b, [&](const I& i) {
    seen.push_back(i);
    return readArray(io, a, i);
  });
  EXPECT_EQ(seen, m.is);
  EXPECT_EQ(getElems(io, g), m.xs);
  EXPECT_EQ(getElems(io, mapIndices(io, m.b, [](const I& i) { return i; }, a)), m.xs);
  std::vector<Int> doubled;
  for (Int x : m.xs) doubled.push_back(2 * x);
  // The mapped elements go to a new array: a must still hold 10 first, or the 11 expected below
  // would not come out.
  EXPECT_EQ(getElems(io, mapArray(io, [](Int x) { return 2 * x; }, a)), doubled);

  modifyArray(io, a, m.is.front(), [](Int x) { return x + 1; });
  EXPECT_EQ(readArray(io, a, m.is.front()), 11);
  modifyArrayPrime(io, a, m.is.front(), [](Int x) { return x + 1; });
  EXPECT_EQ(readArray(io, a, m.is.front()), 12);
  // Written after the checks of the first element, because with a single index it replaces that
  // element's 12.
  writeArray(io, a, m.is.back(), Int{99});
  EXPECT_EQ(readArray(io, a, m.is.back()), 99);
  B frozen = freeze<B>(io, a);
  EXPECT_EQ(at(frozen, m.is.back()), 99);
  // The thawed array is compared with the frozen one and not with the model, whose values no
  // longer match after the changes above.
  EXPECT_EQ(getElems(io, thaw<A>(io, frozen)), elems(frozen));
  EXPECT_EQ(getElems(io, newArray<A>(io, m.b, Int{7})), std::vector<Int>(m.xs.size(), 7));
}

template <class I>
class EveryIndexType : public ::testing::Test {};
using IndexTypes = ::testing::Types<platform::Int8, platform::Int32, platform::Word, Char, bool,
                                    Unit, IntBool, BoolCharUnit>;
// Every TYPED_TEST below runs once per type of the list. A further type also needs its own Sample,
// since the general template is only declared.
TYPED_TEST_SUITE(EveryIndexType, IndexTypes);

TYPED_TEST(EveryIndexType, ImmutableOperations) {
  checkImmutable<UArray<TypeParam, Int>, TypeParam>();
}

TYPED_TEST(EveryIndexType, UnboxedEqualityAndOrdering) {
  Model<TypeParam> m;
  auto a = listArray<UArray<TypeParam, Int>>(m.b, m.xs);
  // Only the last element differs, 99 against at most 40, so the comparison has to go through all
  // the elements before it finds the second array greater.
  auto more = update(a, std::vector<std::pair<TypeParam, Int>>{{m.is.back(), 99}});
  EXPECT_TRUE(a == a);
  EXPECT_TRUE(a != more);
  EXPECT_EQ(compare(a, a), platform::Ordering::EQ);
  EXPECT_EQ(cmpUArray(a, more), platform::Ordering::LT);
  EXPECT_TRUE(a < more);
  EXPECT_TRUE(a <= more);
  EXPECT_TRUE(more > a);
  EXPECT_TRUE(more >= a);
  // Equal contents would not be enough here: max must hand back the very object it was given.
  EXPECT_EQ(&data_array_base::max(a, more), &more);
}

TYPED_TEST(EveryIndexType, MutableOperations) {
  checkMutable<IOArray<TypeParam, Int>, Array<TypeParam, Int>, TypeParam>();
}

}  // namespace
