// Data.Traversable.WithIndex
//
// Traversing with each element's index: the interface `TraversableWithIndex` and `itraverse`
// (from module WithIndex), and the operations built on them, each working for every
// implementation through its record's `itraverse`.
//
//   using namespace data_traversable_withindex;
//   std::vector<int> xs{1, 2, 3};
//   imapAccumL([](platform::Int, int s, int x) { return std::pair(s + x, s); }, 0, xs);  // (6, {0, 1, 3})
//   imapAccumR([](platform::Int, int s, int x) { return std::pair(s + x, s); }, 0, xs);  // (6, {5, 3, 0})
//   imapM([](platform::Int i, int x) { return platform::Just(x * i); }, xs);             // Just {0, 2, 6}
//
// imapAccumL threads the state from the first element to the last through the lazy state
// computation (`platform::StateT` over `Identity`), imapAccumR from the last to the first through
// `platform::Backwards` over it; each new element stays at its element's place, and f receives
// the elements' own indices.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/core/functors.hpp>

#include "../../WithIndex.hpp"  // the module WithIndex (a plain "WithIndex.hpp" is this file)

namespace data_traversable_withindex {

using withindex::imapDefault;
using withindex::ifoldMapDefault;
using withindex::Indexing;
using withindex::IsTraversableWithIndex;
using withindex::itraverse;
using withindex::TraversableWithIndex;

// itraverse with the container first.
template <class T, class F>
[[nodiscard]] auto ifor(const T& c, F f) {
  return withindex::itraverse(std::move(f), c);
}
// itraverse for a monad: f's results are computations of it, run in the container's order.
template <class F, class T>
[[nodiscard]] auto imapM(F f, const T& c) {
  using K = withindex::KindOf_t<T>;
  using I = withindex::Index_t<K>;
  using A = withindex::ValueOf_t<T>;
  using FB = withindex::IndexedResult<F, K, A>;
  using MK = platform::KindOf_t<FB>;
  using B = platform::ValueOf_t<FB>;
  return withindex::itraverse(
             [&f](const I& i, const A& a) { return platform::WrappedMonad<MK, B>{f(i, a)}; }, c)
      .unwrapMonad;
}
template <class T, class F>
[[nodiscard]] auto iforM(const T& c, F f) {
  return imapM(std::move(f), c);
}

namespace detail {
// f(i, s, a) gives (new state, new element); the traversal's state steps, each taking the state
// s to (new element, new state).
template <bool backwards, class F, class S, class T>
auto mapAccum(F& f, S s0, const T& c) {
  using K = withindex::KindOf_t<T>;
  using I = withindex::Index_t<K>;
  using A = withindex::ValueOf_t<T>;
  using P = std::decay_t<std::invoke_result_t<F&, const I&, const S&, const A&>>;
  using B = std::decay_t<typename P::second_type>;
  using SK = platform::StateTK<S, platform::IdentityK>;
  auto step = [&f](const I& i, const A& a) {
    return SK::state([&f, i, a](const S& s) {
      P r = f(i, s, a);
      return std::pair<B, S>(std::move(r.second), std::move(r.first));
    });
  };
  auto run = [&](const auto& m) {
    auto [container, last] = platform::runIdentity(platform::runStateT(m, s0));
    return std::pair<S, std::decay_t<decltype(container)>>(std::move(last), std::move(container));
  };
  if constexpr (backwards) {
    auto m = withindex::itraverse(
        [&step](const I& i, const A& a) { return platform::Backwards<SK, B>{step(i, a)}; }, c);
    return run(m.forwards);
  } else {
    return run(withindex::itraverse(step, c));
  }
}
}  // namespace detail

// (final state, container of new elements), the state threaded from the first element to the
// last: f(i, s, a) gives (new state, new element).
template <class F, class S, class T>
[[nodiscard]] auto imapAccumL(F f, S s0, const T& c) {
  return detail::mapAccum<false>(f, std::move(s0), c);
}
// The same, the state threaded from the last element to the first.
template <class F, class S, class T>
[[nodiscard]] auto imapAccumR(F f, S s0, const T& c) {
  return detail::mapAccum<true>(f, std::move(s0), c);
}

}  // namespace data_traversable_withindex
