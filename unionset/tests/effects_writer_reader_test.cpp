// The writer and reader interfaces through EquivT; store operations run when lazy WriterT runs
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Equivalence/Monad.hpp"
#include "equiv_fixture.hpp"

namespace foundry::effects_writer_reader_test {

using namespace equiv_fixture;

namespace {

TEST(EquivT, StoreOperationsRunWhenLazyWriterTRuns) {
  using WK = platform::WriterTK<String, IdentityK>;
  comparisons = 0;
  auto m = dem::runEquivTPrime<WK, Counted>([](auto k) {
    using K = decltype(k);
    // `listen` hands back the log of its own part, "b", beside the query's answer, and still
    // leaves that part in the full log, which ends as "a" then "b".
    return platform::then(platform::then(wr::tell<K>(U"a"), dem::equate<K>({1}, {2})),
                          wr::listen(platform::then(wr::tell<K>(U"b"), dem::equivalent<K>({1}, {2}))));
  });
  EXPECT_EQ(comparisons, 0);
  auto [r, log] = platform::runIdentity(platform::runWriterT(m));
  EXPECT_TRUE(r.first);
  EXPECT_EQ(r.second, U"b");
  EXPECT_EQ(log, U"ab");
  EXPECT_GT(comparisons, 0);
}

TEST(EquivT, ReaderPassThrough) {
  using RK = platform::ReaderTK<int, IdentityK>;
  auto m = dem::runEquivTPrime<RK, int>([](auto k) {
    using K = decltype(k);
    // getClass enters 5 into the store while the changed environment is in force; the store is not
    // part of the environment, so 5 is still there after `local` ends.
    auto inside = platform::then(dem::getClass<K>(5), rd::ask<K>());
    // `local` multiplies the environment for `inside` alone: 4 is seen as 40 there, while the
    // later `reader` works from 4 again and gives 5.
    return platform::bind(rd::local([](int e) { return e * 10; }, inside), [](int seen) {
      return platform::bind(rd::reader<K>([](int e) { return e + 1; }), [seen](int outer) {
        return platform::fmap(
            [seen, outer](const std::vector<int>& vs) {
              // The -1 stands in for a first element, so that an empty store fails the comparison
              // instead of being indexed.
              return std::vector<int>{seen, outer, int(vs.size()), vs.empty() ? -1 : vs[0]};
            },
            dem::values<K>());
      });
    });
  });
  EXPECT_EQ(platform::runIdentity(platform::runReaderT(m, 4)), (std::vector<int>{40, 5, 1, 5}));
}

}  // namespace

}  // namespace foundry::effects_writer_reader_test
