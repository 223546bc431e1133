// Text.Spellgap.MonadUtilities
//
// Counted loops and folds inside any computation with the platform's `Monad` (tag K).
//
//   #include <platform/control/identity.hpp>
//   namespace platform = foundry::platform;
//   using namespace foundry::text_spellgap_monadutilities;
//   using platform::Identity;
//   std::vector<platform::Int> seen;
//   loopM_<platform::IdentityK>(1, 3, [&](platform::Int i) { seen.push_back(i);
//                                       return Identity<platform::Unit>{}; });   // runs 1, 2, 3
//   foldM<platform::IdentityK>([](int a, int x) { return Identity<int>{a + x}; }, 0,
//                              std::vector<int>{1, 2});                        // Identity 3
//
// The loops and folds are built as a chain of left-nested binds (`platform::then`, `platform::bind`)
// in a loop, so building takes constant stack; running them takes what the computation's own
// bind takes (constant for the platform's computations).
#pragma once

#include <ranges>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

namespace foundry::text_spellgap_monadutilities {

// Runs action(i) for i = from, from + 1, ..., to in ascending order (nothing when from > to) and
// yields unit. A loop up to the largest Int stops after running it.
template <class K, class F>
auto loopM_(platform::Int from, platform::Int to, F&& action) {
  auto acc = platform::pure<K>(platform::unit);
  using M = decltype(acc);
  for (platform::Int i = from;; ++i) {
    if (to < i) break;
    acc = M(platform::then(acc, action(i)));
    if (i == to) break;
  }
  return acc;
}

// A left fold: binds f(acc, x) for each element x in order, starting from z; yields the last
// accumulator.
template <class K, class F, class A, std::ranges::input_range R>
auto foldM(F f, A z, R&& list) {
  using M = platform::Of<K, std::decay_t<A>>;
  M acc = platform::pure<K>(std::move(z));
  for (auto&& x : list) {
    acc = M(platform::bind(acc, [f, x = std::decay_t<decltype(x)>(x)](const A& a) {
      return f(a, x);
    }));
  }
  return acc;
}

// The same fold, then the continuation k on the final accumulator.
template <class K, class F, class A, std::ranges::input_range R, class Kont>
auto foldMK(F f, A z, R&& list, Kont k) {
  return platform::bind(foldM<K>(std::move(f), std::move(z), std::forward<R>(list)), std::move(k));
}

}  // namespace foundry::text_spellgap_monadutilities
