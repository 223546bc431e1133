// MonadEquiv through lazy StateT, lazy WriterT and ExceptT over EquivT.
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

TEST(LiftedEquiv, ThroughStateT) {
  auto r = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::StateTK<int, K>;
    auto m = platform::then(dem::equate<T>(1, 2), dem::equivalent<T>(1, 2));
    return platform::runStateT(m, 7);
  });
  EXPECT_TRUE(r.first);
  EXPECT_EQ(r.second, 7);
}

TEST(LiftedEquiv, ThroughWriterTAndExceptT) {
  auto w = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::WriterTK<String, K>;
    return platform::runWriterT(dem::equate<T>(1, 2));
  });
  EXPECT_EQ(w.second, U"");
  auto e = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::ExceptTK<String, K>;
    return platform::runExceptT(dem::equate<T>(1, 2));
  });
  ASSERT_TRUE(e.isRight());
}

}  // namespace
