// Data.Traversable.WithIndex
//
// Traversing with each element's index: the interface `TraversableWithIndex` and `itraverse`
// (from module WithIndex), and the operations built on them, each working for every
// implementation through its record's `itraverse`.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_traversable_withindex;
//   std::vector<int> xs{1, 2, 3};
//   imapAccumL([](platform::Int, int s, int x) { return std::pair(s + x, s); }, 0, xs);  // (6, {0, 1, 3})
//   imapAccumR([](platform::Int, int s, int x) { return std::pair(s + x, s); }, 0, xs);  // (6, {5, 3, 0})
//   imapM([](platform::Int i, int x) { return platform::Just(x * i); }, xs);             // Just {0, 2, 6}
//
// imapAccumL threads the state from the first element to the last through the lazy state
// computation (`platform::StateT` over `Identity`), imapAccumR from the last to the first through
// `platform::Backwards` over it; each new element stays at its element's place, and f receives
// the elements' own indices. Over a list (`std::vector`) and a boxed vector (`platform::Vector`)
// a loop threads the state instead, making the same calls of f in the same order (the state
// computation's steps run one after another, each calling f once).
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/core/functors.hpp>

#include "../../WithIndex.hpp"  // the module WithIndex (a plain "WithIndex.hpp" is this file)

namespace foundry {
namespace platform {
template <class A>
class Vector;
}  // namespace platform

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
auto mapAccumTraversal(F& f, S s0, const T& c) {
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
// The containers whose accumulating maps are a loop over the positions 0 .. n - 1, and their
// container of new elements rebuilt from a std::vector of them.
template <class T>
struct PositionalList : std::false_type {};
template <class A>
struct PositionalList<std::vector<A>> : std::true_type {
  static std::size_t size(const std::vector<A>& xs) { return xs.size(); }
  static decltype(auto) at(const std::vector<A>& xs, std::size_t k) { return xs[k]; }
  template <class B>
  static std::vector<B> rebuild(std::vector<B>&& bs) {
    return std::move(bs);
  }
};
template <class A>
struct PositionalList<platform::Vector<A>> : std::true_type {
  static std::size_t size(const platform::Vector<A>& v) { return static_cast<std::size_t>(v.size()); }
  static decltype(auto) at(const platform::Vector<A>& v, std::size_t k) { return v[static_cast<platform::Int>(k)]; }
  template <class B>
  static platform::Vector<B> rebuild(std::vector<B>&& bs) {
    return platform::Vector<B>::fromList(bs);
  }
};

// The loop: f(i, s, c[i]) for i from 0 up (backwards: from n - 1 down), each new state handed
// to the next step, each new element at its element's place.
template <bool backwards, class F, class S, class T>
auto mapAccumLoop(F& f, S s, const T& c) {
  using L = PositionalList<T>;
  using A = withindex::ValueOf_t<T>;
  using P = std::decay_t<std::invoke_result_t<F&, const platform::Int&, const S&, const A&>>;
  using B = std::decay_t<typename P::second_type>;
  const std::size_t n = L::size(c);
  std::vector<B> out;
  out.reserve(n);
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t k = backwards ? n - 1 - j : j;
    const platform::Int i = static_cast<platform::Int>(k);
    P r = f(i, static_cast<const S&>(s), L::at(c, k));
    out.push_back(std::move(r.second));
    s = std::move(r.first);
  }
  if constexpr (backwards) std::reverse(out.begin(), out.end());
  auto container = L::template rebuild<B>(std::move(out));
  return std::pair<S, decltype(container)>(std::move(s), std::move(container));
}

// f(i, s, a) gives (new state, new element).
template <bool backwards, class F, class S, class T>
auto mapAccum(F& f, S s0, const T& c) {
  if constexpr (PositionalList<T>::value) {
    return mapAccumLoop<backwards>(f, std::move(s0), c);
  } else {
    return mapAccumTraversal<backwards>(f, std::move(s0), c);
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
}  // namespace foundry
