// The runners of EquivT: merging, descriptors and handles in one run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/control/transformers/maybe.hpp>

#include "Data/Equivalence/Monad.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::runners_test {

namespace dem = data_equivalence_monad;
using platform::ErrorCall;
using platform::Identity;
using platform::IdentityK;
using platform::Unit;

namespace {

using Names = std::vector<int>;
// Gives each element a one-item list, so that a class descriptor spells out the order in which its
// members were joined.
auto single() {
  return [](const int& x) { return Names{x}; };
}
// Appends the second list to the first without sorting or dropping repeats, so a wrong order or a
// double merge would show in the result.
auto joinNames() {
  return [](Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
}

TEST(RunEquivM, MergesAndDescribes) {
  auto d = dem::runEquivM<int>(single(), joinNames(), [](auto k) {
    using K = decltype(k);
    // The first merge gives {1, 2}. equateAll then starts from {3} and joins the class of 2 to it,
    // which gives {3} followed by {1, 2}.
    return platform::then(platform::then(dem::equate<K>(1, 2), dem::equateAll<K>({3, 2})),
                          dem::classDesc<K>(3));
  });
  EXPECT_EQ(d.force(), (Names{3, 1, 2}));  // a left fold in list order: 3 first
  auto pureOnly = dem::runEquivM<int>(single(), joinNames(),
                                      [](auto k) { return platform::pure<decltype(k)>(5); });
  // A body that never touches the store still runs and returns its plain value.
  EXPECT_EQ(pureOnly, 5);
}

TEST(RunEquivM, UnitDescriptorsAndHandles) {
  auto r = dem::runEquivMPrime<int>([](auto k) {
    using K = decltype(k);
    return platform::bind(dem::values<K>(), [](const std::vector<int>& vs) {
      EXPECT_TRUE(vs.empty());
      return platform::bind(dem::getClass<K>(4), [](const dem::ClassOf<K>& h) {
        // The store was empty until getClass entered 4, so exactly one class is expected.
        return platform::bind(dem::classes<K>(), [h](const std::vector<dem::ClassOf<K>>& hs) {
          EXPECT_EQ(hs.size(), 1u);
          // The two handles were obtained by different calls, so they are compared with `same`,
          // which asks about their classes and not about the handles themselves.
          return platform::bind(dem::same<K>(h, hs[0]), [h](bool s) {
            EXPECT_TRUE(s);
            return platform::fmap([](const platform::Lazy<Unit>& u) { return u.force(); },
                                  dem::desc<K>(h));
          });
        });
      });
    });
  });
  EXPECT_EQ(r, platform::unit);
}

}  // namespace

}  // namespace foundry::runners_test
