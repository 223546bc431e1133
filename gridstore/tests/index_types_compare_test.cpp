// The equality and ordering of `UArray` over each index type of the platform (index_samples.hpp).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "index_samples.hpp"

namespace foundry::index_types_compare_test {

namespace {

using namespace data_array_base;
using namespace fixture;

TEST(EveryIndexType, UnboxedEqualityAndOrdering) {
  IndexTypes::each([]<class I>() {
    Model<I> m;
    // The two arrays share their bounds and differ only in the last element. The samples end at 40
    // or less, so 99 there makes the second array the greater one.
    auto a = listArray<UArray<I, Int>>(m.b, m.xs);
    auto more = update(a, std::vector<std::pair<I, Int>>{{m.is.back(), 99}});
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a != more);
    EXPECT_EQ(compare(a, a), platform::Ordering::EQ);
    EXPECT_EQ(cmpUArray(a, more), platform::Ordering::LT);
    EXPECT_TRUE(a < more);
    EXPECT_TRUE(a <= more);
    EXPECT_TRUE(more > a);
    EXPECT_TRUE(more >= a);
    // Addresses are compared: max has to return a reference to its argument, not an equal copy.
    EXPECT_EQ(&data_array_base::max(a, more), &more);
  });
}

}  // namespace

}  // namespace foundry::index_types_compare_test
