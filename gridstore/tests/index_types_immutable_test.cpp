// Every immutable operation and the text form over each index type of the platform
// (index_samples.hpp), on `UArray`: the index type reaches the generic operations, not the
// storage.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "index_samples.hpp"

namespace foundry::index_types_immutable_test {

namespace {

using namespace data_array_base;
using namespace fixture;
using platform::String;

// Runs the immutable operations on one array type and compares each result with the Model lists,
// which are built without the array code.
template <class A, class I>
void checkImmutable() {
  // One test covers all index types, so the trace tells which array type a failure belongs to.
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
  showsIArray(0, a, shown);
  EXPECT_EQ(shown, Sample<I>::shown);

  // Pairs are placed by their index and not by their position in the list, so the reversed list
  // builds the same array.
  std::vector<std::pair<I, Int>> backwards(m.pairs.rbegin(), m.pairs.rend());
  EXPECT_EQ(elems(array<A>(m.b, backwards)), m.xs);
  EXPECT_EQ(elems(genArray<A>(m.b, [&](const I& i) { return at(a, i); })), m.xs);
  // Each index occurs twice, so summing from 0 doubles every element, for example 0 + 10 + 10 =
  // 20. accum reaches the same result by adding the pairs once to the existing elements.
  std::vector<std::pair<I, Int>> twice = m.pairs;
  twice.insert(twice.end(), m.pairs.begin(), m.pairs.end());
  std::vector<Int> doubled;
  for (Int x : m.xs) doubled.push_back(2 * x);
  EXPECT_EQ(elems(accumArray<A>(std::plus<Int>(), Int{0}, m.b, twice)), doubled);
  EXPECT_EQ(elems(accum(std::plus<Int>(), a, m.pairs)), doubled);
  EXPECT_EQ(at(update(a, std::vector<std::pair<I, Int>>{{m.is.back(), 99}}), m.is.back()), 99);
  EXPECT_EQ(elems(amap([](Int x) { return 2 * x; }, a)), doubled);
  EXPECT_EQ(elems(ixmap(m.b, [](const I& i) { return i; }, a)), m.xs);
}

TEST(EveryIndexType, ImmutableOperations) {
  IndexTypes::each([]<class I>() { checkImmutable<UArray<I, Int>, I>(); });
}

}  // namespace

}  // namespace foundry::index_types_immutable_test
