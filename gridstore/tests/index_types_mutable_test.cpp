// Every mutable operation over each index type of the platform (index_samples.hpp), on `IOArray`:
// the index type reaches the generic operations, not the storage.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "index_samples.hpp"

namespace foundry::index_types_mutable_test {

namespace {

using namespace data_array_base;
using namespace fixture;
using platform::String;

constexpr auto io = platform::ioContext;

// A is the mutable array type and B the immutable one that freeze produces. The checks share the
// array a, and those expecting the original elements have to come before the first modifyArray.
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

  // Records the calls of the generator function: it must run once per index, in the order of
  // range.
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
  EXPECT_EQ(getElems(io, mapArray(io, [](Int x) { return 2 * x; }, a)), doubled);

  // The first element starts at 10 and goes to 11, then 12, through the two modifying operations.
  modifyArray(io, a, m.is.front(), [](Int x) { return x + 1; });
  EXPECT_EQ(readArray(io, a, m.is.front()), 11);
  modifyArrayPrime(io, a, m.is.front(), [](Int x) { return x + 1; });
  EXPECT_EQ(readArray(io, a, m.is.front()), 12);
  // For Unit the first and last index are the same, so this overwrites the 12 just checked; the
  // order of these steps matters.
  writeArray(io, a, m.is.back(), Int{99});
  EXPECT_EQ(readArray(io, a, m.is.back()), 99);
  B frozen = freeze<B>(io, a);
  EXPECT_EQ(at(frozen, m.is.back()), 99);
  // Thawing the frozen array must give back the same elements, including the changed ones.
  EXPECT_EQ(getElems(io, thaw<A>(io, frozen)), elems(frozen));
  EXPECT_EQ(getElems(io, newArray<A>(io, m.b, Int{7})), std::vector<Int>(m.xs.size(), 7));
}

TEST(EveryIndexType, MutableOperations) {
  IndexTypes::each([]<class I>() { checkMutable<IOArray<I, Int>, Array<I, Int>, I>(); });
}

}  // namespace

}  // namespace foundry::index_types_mutable_test
