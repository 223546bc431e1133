// MonadEquiv through ReaderT over EquivT: combine yields the inner handle, with one merge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Equivalence/Monad.hpp"

namespace dem = data_equivalence_monad;
namespace rd = control_monad_reader_class;
namespace stc = control_monad_state_class;
namespace wr = control_monad_writer_class;
namespace er = control_monad_error_class;
using platform::Identity;
using platform::IdentityK;
using platform::String;
using platform::Unit;

namespace {

// MonadEquiv through the four transformers over EquivT: one call of the inner operation each,
// the transformer's own effects untouched.
int combines = 0;
auto countingRun = [](auto body) {
  combines = 0;
  return dem::runEquivM<int>([](const int& x) { return std::vector<int>{x}; },
                             [](std::vector<int> a, const std::vector<int>& b) {
                               ++combines;
                               a.insert(a.end(), b.begin(), b.end());
                               return a;
                             },
                             body);
};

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
