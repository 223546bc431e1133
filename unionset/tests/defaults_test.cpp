// The defaults of MonadEquiv: `equate` and `combine` through their list forms, and the
// transformer-stack defaults on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/control/transformers/maybe.hpp>

#include "Data/Equivalence/Monad.hpp"

namespace foundry {
namespace defaults_test {

namespace dem = data_equivalence_monad;
using platform::ErrorCall;
using platform::Identity;
using platform::IdentityK;
using platform::Unit;

namespace {

// An implementation that leaves out `equate` and `combine`: their defaults.
struct DefaultsK {
  template <class A>
  using of = Identity<A>;
};

std::vector<std::vector<int>> equateAllCalls, combineAllCalls;

}  // namespace

}  // namespace defaults_test

template <>
struct platform::Functor<defaults_test::DefaultsK> : platform::Functor<platform::IdentityK> {};
template <>
struct platform::Applicative<defaults_test::DefaultsK>
    : platform::Applicative<platform::IdentityK> {};
template <>
struct platform::Monad<defaults_test::DefaultsK> : platform::Monad<platform::IdentityK> {};

template <>
struct data_equivalence_monad::MonadEquiv<defaults_test::DefaultsK> {
  using class_type = int;
  using value_type = int;
  using desc_type = platform::Unit;
  static platform::Identity<platform::Unit> equateAll(std::vector<int> xs) {
    defaults_test::equateAllCalls.push_back(xs);
    return {};
  }
  static platform::Identity<platform::Unit> combineAll(std::vector<int> hs) {
    defaults_test::combineAllCalls.push_back(hs);
    return {};
  }
  static platform::Identity<bool> equivalent(int, int) { return {false}; }
};

namespace defaults_test {

namespace {

TEST(MonadEquivDefaults, EquateAndCombineGoThroughTheListForms) {
  equateAllCalls.clear();
  combineAllCalls.clear();
  (void)dem::equate<DefaultsK>(3, 4);
  EXPECT_EQ(equateAllCalls, (std::vector<std::vector<int>>{{3, 4}}));
  EXPECT_EQ(platform::runIdentity(dem::combine<DefaultsK>(5, 6)), 5);
  EXPECT_EQ(combineAllCalls, (std::vector<std::vector<int>>{{5, 6}}));
}

}  // namespace

}  // namespace defaults_test

// The transformer-stack defaults alone (here through MaybeT): the eleven operations lifted, and
// `equate` and `combine` by their list forms.
template <class MK>
  requires data_equivalence_monad::IsMonadEquiv<MK>
struct data_equivalence_monad::MonadEquiv<platform::MaybeTK<MK>>
    : data_equivalence_monad::detail::LiftedEquivDefaults<platform::MaybeTK<MK>> {};

namespace defaults_test {

namespace {

TEST(MonadEquivDefaults, TransformerStackDefaultsLiftTheInnerOperations) {
  auto r = dem::runEquivMPrime<int>([](auto k) {
    using T = platform::MaybeTK<decltype(k)>;
    auto m = platform::bind(dem::getClass<T>(3), [](const dem::ClassOf<T>& h3) {
      return platform::bind(dem::getClass<T>(4), [h3](const dem::ClassOf<T>& h4) {
        return platform::bind(dem::combine<T>(h3, h4), [h3](const dem::ClassOf<T>& h) {
          EXPECT_TRUE(h == h3);
          return platform::then(dem::equate<T>(1, 2), dem::equivalent<T>(2, 1));
        });
      });
    });
    return platform::runMaybeT(platform::then(m, dem::equivalent<T>(3, 4)));
  });
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(*r);
}

}  // namespace

}  // namespace defaults_test
}  // namespace foundry
