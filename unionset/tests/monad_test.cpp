// EquivT as a computation, its MonadEquiv implementation, the runners, the interface defaults and
// `fail`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/control/transformers/maybe.hpp>

#include "Data/Equivalence/Monad.hpp"
#include "expect_throw.hpp"

namespace dem = data_equivalence_monad;
using platform::ErrorCall;
using platform::Identity;
using platform::IdentityK;
using platform::Unit;

namespace {

using Names = std::vector<int>;
auto single() {
  return [](const int& x) { return Names{x}; };
}
auto joinNames() {
  return [](Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
}

TEST(RunEquivM, MergesAndDescribes) {
  auto d = dem::runEquivM<int>(single(), joinNames(), [](auto k) {
    using K = decltype(k);
    return platform::then(platform::then(dem::equate<K>(1, 2), dem::equateAll<K>({3, 2})),
                          dem::classDesc<K>(3));
  });
  EXPECT_EQ(d.force(), (Names{3, 1, 2}));  // a left fold in list order: 3 first
  auto pureOnly = dem::runEquivM<int>(single(), joinNames(),
                                      [](auto k) { return platform::pure<decltype(k)>(5); });
  EXPECT_EQ(pureOnly, 5);
}

TEST(RunEquivM, UnitDescriptorsAndHandles) {
  auto r = dem::runEquivMPrime<int>([](auto k) {
    using K = decltype(k);
    return platform::bind(dem::values<K>(), [](const std::vector<int>& vs) {
      EXPECT_TRUE(vs.empty());
      return platform::bind(dem::getClass<K>(4), [](const dem::ClassOf<K>& h) {
        return platform::bind(dem::classes<K>(), [h](const std::vector<dem::ClassOf<K>>& hs) {
          EXPECT_EQ(hs.size(), 1u);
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

TEST(RunEquivT, OverMaybeAndFail) {
  auto ok = dem::runEquivTPrime<platform::MaybeK, int>([](auto k) {
    using K = decltype(k);
    return platform::then(dem::equate<K>(1, 2), dem::equivalent<K>(2, 1));
  });
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(*ok);
  // `fail` raises ErrorCall, not Nothing.
  EXPECT_THROW_TEXT(
      (dem::runEquivTPrime<platform::MaybeK, int>([](auto k) {
        using K = decltype(k);
        return platform::then(dem::equate<K>(1, 2), platform::fail<K, int>(U"no luck"));
      })),
      ErrorCall,
      U"no luck\nCallStack (from HasCallStack):\n  error, called at "
      U"src/Data/Equivalence/Monad:91:12 in unionset:Data.Equivalence.Monad");
}

TEST(RunEquivM, NestedRunsKeepTheirOwnStores) {
  auto vs = dem::runEquivMPrime<int>([](auto k) {
    using K = decltype(k);
    return platform::bind(dem::equate<K>(1, 2), [](Unit) {
      int inner = dem::runEquivMPrime<int>([](auto k2) {
        using K2 = decltype(k2);
        return platform::then(dem::equate<K2>(7, 8),
                              platform::fmap([](const std::vector<int>& v) { return int(v.size()); },
                                             dem::values<K2>()));
      });
      EXPECT_EQ(inner, 2);
      return dem::values<K>();
    });
  });
  EXPECT_EQ(vs, (std::vector<int>{1, 2}));
}

TEST(EquivT, LongChainsRunInConstantStack) {
  // 10^5 equates bound one after another, and a loop that calls itself through bind.
  auto n = dem::runEquivMPrime<int>([](auto k) {
    using K = decltype(k);
    auto m = platform::pure<K>(platform::unit);
    for (int i = 1; i < 100000; ++i) m = platform::then(m, dem::equate<K>(i - 1, i));
    return platform::then(m, dem::equivalent<K>(0, 99999));
  });
  EXPECT_TRUE(n);
}

// An implementation that leaves out `equate` and `combine`: their defaults.
struct DefaultsK {
  template <class A>
  using of = Identity<A>;
};

}  // namespace

template <>
struct platform::Functor<DefaultsK> : platform::Functor<platform::IdentityK> {};
template <>
struct platform::Applicative<DefaultsK> : platform::Applicative<platform::IdentityK> {};
template <>
struct platform::Monad<DefaultsK> : platform::Monad<platform::IdentityK> {};

namespace {
std::vector<std::vector<int>> equateAllCalls, combineAllCalls;
}  // namespace

template <>
struct data_equivalence_monad::MonadEquiv<DefaultsK> {
  using class_type = int;
  using value_type = int;
  using desc_type = Unit;
  static Identity<Unit> equateAll(std::vector<int> xs) {
    equateAllCalls.push_back(xs);
    return {};
  }
  static Identity<Unit> combineAll(std::vector<int> hs) {
    combineAllCalls.push_back(hs);
    return {};
  }
  static Identity<bool> equivalent(int, int) { return {false}; }
};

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

// The transformer-stack defaults alone (here through MaybeT): the eleven operations lifted, and
// `equate` and `combine` by their list forms.
template <class MK>
  requires dem::IsMonadEquiv<MK>
struct data_equivalence_monad::MonadEquiv<platform::MaybeTK<MK>>
    : dem::detail::LiftedEquivDefaults<platform::MaybeTK<MK>> {};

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
