// Data.Foldable.WithIndex
//
// Folding with each element's index: the interface `FoldableWithIndex` and its folds (from module
// WithIndex), and the operations built on them, each working for every implementation through
// its record's own operations (container order and index as the implementation defines them).
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_foldable_withindex;
//   std::vector<int> xs{5, 6, 7};
//   iany([](platform::Int i, int x) { return i == 1 && x == 6; }, xs);   // true: stops there
//   ifind([](platform::Int, int x) { return x > 5; }, xs);               // Just (1, 6)
//   itoList(platform::IntMap<char>::fromList({{3, 'c'}, {-1, 'a'}}));   // {(-1,'a'), (3,'c')}
//   auto step = [](platform::Int i, int acc, int x) { return platform::Just(acc + int(i) * x); };
//   ifoldlM(step, 0, xs);                                                 // Just 20
//
// The searches (`iany`, `iall`, `inone`, `ifind`) and `iconcatMap` go through the record's
// right fold with a deferred rest, forced by a loop: they stop at the first deciding element,
// and run in constant stack however long the container. No rest outlives them, so they read a
// finite `ZipList` or `NonEmpty` in place (its ifoldr copies it, for rests that may outlive the
// container), and the search itself copies no element but the pair ifind hands back.
// `itraverse_` and `imapM_` combine the computations with the `Traversed` and `Sequenced`
// semigroups through the record's ifoldMap; for no element they give `pure` of the unit value
// (`mempty`'s failing value is never reached).
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/wrappers.hpp>

#include "../../WithIndex.hpp"  // the module WithIndex (a plain "WithIndex.hpp" is this file)

namespace foundry::data_foldable_withindex {

using withindex::FoldableWithIndex;
using withindex::FromMaybe;
using withindex::ifoldl;
using withindex::ifoldlPrime;
using withindex::ifoldMap;
using withindex::ifoldMapDefault;
using withindex::ifoldMapPrime;
using withindex::ifoldr;
using withindex::ifoldrPrime;
using withindex::IsFoldableWithIndex;
using withindex::Sequenced;
using withindex::SMaybe;
using withindex::Traversed;

// Whether p(i, a) holds for some element, for every element, for none.
template <class P, class T>
[[nodiscard]] bool iany(P p, const T& c);
template <class P, class T>
[[nodiscard]] bool iall(P p, const T& c);
template <class P, class T>
[[nodiscard]] bool inone(P p, const T& c);
// Whether p(a) holds for no element (the plain `Foldable`, no index).
template <class P, class T>
[[nodiscard]] bool none(P p, const T& c);
// The first (index, element) in the container's order for which p holds.
template <class P, class T>
[[nodiscard]] auto ifind(P p, const T& c);
// The computation running f(i, a) for each element in order, its value the unit value; `ifor_`
// takes the container first.
template <class F, class T>
[[nodiscard]] auto itraverse_(F f, const T& c);
template <class T, class F>
[[nodiscard]] auto ifor_(const T& c, F f) {
  return itraverse_(std::move(f), c);
}
// As itraverse_, for a monad (f's results its computations); `iforM_` takes the container first.
template <class F, class T>
[[nodiscard]] auto imapM_(F f, const T& c);
template <class T, class F>
[[nodiscard]] auto iforM_(const T& c, F f) {
  return imapM_(std::move(f), c);
}
// The concatenation of the lists f(i, a) in the container's order.
template <class F, class T>
[[nodiscard]] auto iconcatMap(F f, const T& c);
// The monadic right fold: f(i, a, acc) runs on the last element first (with z), the first element
// last. f's results are computations of one monad.
template <class F, class B, class T>
[[nodiscard]] auto ifoldrM(F f, B z, const T& c);
// The monadic left fold: f(i, acc, a) runs on the first element first (with z).
template <class F, class B, class T>
[[nodiscard]] auto ifoldlM(F f, B z, const T& c);
// The (index, element) pairs in the container's order.
template <class T>
[[nodiscard]] auto itoList(const T& c);

// ---------------------------------------------------------------------------------------------

namespace detail {
using withindex::Index_t;
using withindex::KindOf_t;
using withindex::ValueOf_t;

// A step of a search: the search of the rest (deferred), none once it has decided or reached
// the end.
struct Search {
  std::optional<platform::Lazy<Search>> rest;
};
// The first pair for which p holds (or, not `keep`, only whether there is one, so that elements
// that cannot be copied are searched too): a lazy right fold whose step keeps what it found here
// and gives the deferred rest otherwise, each rest forced in turn by this loop, so no step nests
// in another. No rest outlives the call, so a held list is read in place (`ifoldrWithin`), and
// the one pair found is the one copy of an element the search makes.
template <bool keep, class P, class T>
auto findFirst(P& p, const T& c) {
  using I = Index_t<KindOf_t<T>>;
  using A = ValueOf_t<T>;
  using Found = std::conditional_t<keep, std::pair<I, A>, platform::Unit>;
  std::optional<Found> found;
  Search r = withindex::detail::ifoldrWithin(
      [&p, &found](const I& i, const A& a, const platform::Lazy<Search>& rest) -> Search {
        if (p(i, a)) {
          if constexpr (keep) {
            found.emplace(i, a);
          } else {
            found.emplace();
          }
          return Search{};
        }
        return Search{rest};
      },
      Search{}, c);
  while (r.rest) {
    Search next = r.rest->force();
    r = std::move(next);
  }
  return found;
}
}  // namespace detail

template <class P, class T>
bool iany(P p, const T& c) {
  return detail::findFirst<false>(p, c).has_value();
}
template <class P, class T>
bool iall(P p, const T& c) {
  using I = detail::Index_t<detail::KindOf_t<T>>;
  using A = detail::ValueOf_t<T>;
  auto fails = [&p](const I& i, const A& a) { return !p(i, a); };
  return !detail::findFirst<false>(fails, c).has_value();
}
template <class P, class T>
bool inone(P p, const T& c) {
  return !iany(std::move(p), c);
}
template <class P, class T>
bool none(P p, const T& c) {
  using A = detail::ValueOf_t<T>;
  return !platform::foldMap([&p](const A& a) { return platform::Any{static_cast<bool>(p(a))}; }, c).getAny;
}
template <class P, class T>
auto ifind(P p, const T& c) {
  return detail::findFirst<true>(p, c);
}

template <class F, class T>
auto itraverse_(F f, const T& c) {
  using K = detail::KindOf_t<T>;
  using I = detail::Index_t<K>;
  using A = detail::ValueOf_t<T>;
  using FB = withindex::IndexedResult<F, K, A>;
  using AK = platform::KindOf_t<FB>;
  using Tr = Traversed<AK, platform::ValueOf_t<FB>>;
  std::optional<Tr> all =
      withindex::ifoldMap([&f](const I& i, const A& a) { return std::optional<Tr>(Tr{f(i, a)}); }, c);
  if (!all) return platform::Applicative<AK>::pure(platform::unit);
  return platform::replace(platform::unit, all->getTraversed);
}

template <class F, class T>
auto imapM_(F f, const T& c) {
  using K = detail::KindOf_t<T>;
  using I = detail::Index_t<K>;
  using A = detail::ValueOf_t<T>;
  using FB = withindex::IndexedResult<F, K, A>;
  using MK = platform::KindOf_t<FB>;
  using Sq = Sequenced<MK, platform::ValueOf_t<FB>>;
  std::optional<Sq> all =
      withindex::ifoldMap([&f](const I& i, const A& a) { return std::optional<Sq>(Sq{f(i, a)}); }, c);
  auto done = platform::Applicative<MK>::pure(platform::unit);
  if (!all) return done;
  return platform::Monad<MK>::bind(all->getSequenced, [done](const auto&) { return done; });
}

template <class F, class T>
auto iconcatMap(F f, const T& c) {
  using K = detail::KindOf_t<T>;
  using I = detail::Index_t<K>;
  using A = detail::ValueOf_t<T>;
  using L = withindex::IndexedResult<F, K, A>;
  // Each step appends its list to `out` and gives the rest deferred; the loop forces them in turn
  // (none outlives the call, so a held list is read in place).
  struct Emit {
    std::optional<platform::Lazy<Emit>> rest;
  };
  L out;
  Emit r = withindex::detail::ifoldrWithin(
      [&f, &out](const I& i, const A& a, const platform::Lazy<Emit>& rest) {
        L piece = f(i, a);
        out.insert(out.end(), piece.begin(), piece.end());
        return Emit{rest};
      },
      Emit{}, c);
  while (r.rest) {
    Emit next = r.rest->force();
    r = std::move(next);
  }
  return out;
}

template <class F, class B, class T>
auto ifoldrM(F f, B z, const T& c) {
  using K = detail::KindOf_t<T>;
  using I = detail::Index_t<K>;
  using A = detail::ValueOf_t<T>;
  using MB = std::decay_t<std::invoke_result_t<F&, const I&, const A&, const B&>>;
  using MK = platform::KindOf_t<MB>;
  auto visits = withindex::detail::visitsByFoldl(c);
  MB m = platform::Applicative<MK>::pure(std::move(z));
  for (std::size_t k = visits.size(); k-- > 0;)
    m = platform::Monad<MK>::bind(m, [f, p = visits[k]](const B& b) { return f(p.first, p.second, b); });
  return m;
}
template <class F, class B, class T>
auto ifoldlM(F f, B z, const T& c) {
  using K = detail::KindOf_t<T>;
  using I = detail::Index_t<K>;
  using A = detail::ValueOf_t<T>;
  using MB = std::decay_t<std::invoke_result_t<F&, const I&, const B&, const A&>>;
  using MK = platform::KindOf_t<MB>;
  auto visits = withindex::detail::visitsByFoldr(c);
  MB m = platform::Applicative<MK>::pure(std::move(z));
  for (const auto& p : visits)
    m = platform::Monad<MK>::bind(m, [f, p](const B& b) { return f(p.first, b, p.second); });
  return m;
}

template <class T>
auto itoList(const T& c) {
  return withindex::detail::visitsByFoldr(c);
}

}  // namespace foundry::data_foldable_withindex
