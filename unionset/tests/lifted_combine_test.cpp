// MonadEquiv through ReaderT over EquivT: combine yields the inner handle, with one merge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Equivalence/Monad.hpp"
#include "equiv_fixture.hpp"

namespace foundry::lifted_combine_test {

using namespace equiv_fixture;

namespace {

TEST(LiftedEquiv, CombineYieldsTheInnerHandleWithOneMerge) {
  // Reader: the environment plays no part.
  auto r = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::ReaderTK<int, K>;
    auto m = platform::bind(dem::getClass<T>(1), [](const dem::ClassOf<T>& h1) {
      return platform::bind(dem::getClass<T>(2), [h1](const dem::ClassOf<T>& h2) {
        return platform::bind(dem::combine<T>(h1, h2), [h1](const dem::ClassOf<T>& h) {
          EXPECT_TRUE(h == h1);
          return platform::then(dem::values<T>(), dem::desc<T>(h));
        });
      });
    });
    return platform::runReaderT(m, 99);
  });
  EXPECT_EQ(r.force(), (std::vector<int>{1, 2}));
  EXPECT_EQ(combines, 1);
}

}  // namespace

}  // namespace foundry::lifted_combine_test
