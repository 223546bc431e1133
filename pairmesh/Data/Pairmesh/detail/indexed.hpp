// pairmesh/Data/Pairmesh/detail/indexed.hpp: the indexed alignment implementations for lists,
// `ZipList`, `NonEmpty`, `Seq`, `Maybe`, `Identity`, `Tagged`, `Proxy`, functions, `Product` and
// `Compose`, for Internal.hpp; not to be included directly.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/data/seq.hpp>

#include "Data/Pairmesh/detail/core.hpp"
#include "Data/Pairmesh/detail/fixed.hpp"
#include "Data/Pairmesh/detail/formers.hpp"
#include "Data/Pairmesh/detail/lists.hpp"
#include "WithIndex.hpp"

namespace foundry::data_pairmesh_internal {

namespace detail {
// Pairs every element of an aligned, zipped or filled container with its position or key and hands
// both to the caller's function. On-demand lists count positions in the state shared with their
// walk, while sequences and held-list alignments build the plain result first and map over it with
// positions. `ZipList` and `NonEmpty` share `izipHeld` and `ialignHeld`, whose starting offset
// lets `NonEmpty` treat its head as index 0 and its rest as starting at 1. `Product` and `Compose`
// recurse into their components through the namespace-level functions, wrapping or pairing the
// indices on the way. Result element types are decayed, so a function returning a reference still
// gives elements held by value.
template <class F, class I, class... X>
using IndexedResult = std::decay_t<std::invoke_result_t<F&, const I&, const X&...>>;
}  // namespace detail

// ---- Lists: the index counted along the one walk -----------------------------------------------------

template <>
struct PairmeshWithIndex<platform::ListK> {
  template <class F, class R1, class R2>
  static auto ialignWith(F f, R1&& xs, R2&& ys) {
    using T = platform::These<detail::Elem<R1>, detail::Elem<R2>>;
    using C = detail::IndexedResult<F, platform::Int, T>;
    // The walks and the running index live in one shared block, so the closure below can advance
    // them without being mutable. Copies of that closure would advance the same walk and the same
    // count.
    auto s = detail::twoWalks(std::forward<R1>(xs), std::forward<R2>(ys));
    return platform::unfold<C>([s, f = std::move(f)]() -> std::optional<C> {
      // With one element in xs and three in ys, the steps give f(0, These x0 y0), f(1, That y1)
      // and f(2, That y2); the fourth step finds both ended.
      auto t = detail::alignStep(*s);
      // The end is tested before f is called, so f never sees an empty step and the index advances
      // only for elements really produced.
      if (!t) return std::nullopt;
      return f(s->index++, *t);
    });
  }
};
template <>
struct ZipWithIndex<platform::ListK> {
  template <class F, class R1, class R2>
  static auto izipWith(F f, R1&& xs, R2&& ys) {
    using C = detail::IndexedResult<F, platform::Int, detail::Elem<R1>, detail::Elem<R2>>;
    auto s = detail::twoWalks(std::forward<R1>(xs), std::forward<R2>(ys));
    return platform::unfold<C>([s, f = std::move(f)]() -> std::optional<C> {
      // The left end is examined before the right, so an ended xs stops the zip without touching
      // ys. The index counts pairs, hence it stops at the length of the shorter list.
      auto p = detail::zipStep(*s);
      if (!p) return std::nullopt;
      return f(s->index++, p->first, p->second);
    });
  }
};
template <>
struct RepeatWithIndex<platform::ListK> {
  // f(0), f(1), f(2), ... without end.
  template <class F>
  static auto irepeat(F f) {
    using C = detail::IndexedResult<F, platform::Int>;
    // The counter is kept in the closure itself, which is why the lambda is mutable. It never
    // returns an empty optional, so the consumer has to bound the walk.
    return platform::unfold<C>([f = std::move(f), i = platform::Int{0}]() mutable -> std::optional<C> {
      return f(i++);
    });
  }
};

// ---- ZipList and NonEmpty --------------------------------------------------------------------------------

namespace detail {
// f(off + i, x, y) over the zip of two held lists.
template <class F, class A, class B>
auto izipHeld(platform::Int off, F f, const platform::LazyList<A>& a, const platform::LazyList<B>& b) {
  // This case must be split off before `zipHeld` is used. For two endless lists `zipHeld` either
  // calls its function once and repeats the value, which would freeze the index, or keeps the
  // function for later, when the references captured below would be gone.
  if (a.endless() && b.endless()) {
    using C = IndexedResult<F, platform::Int, A, B>;
    // Each element is found from its own position rather than a running counter, so the order of
    // access does not matter: with off = 1, position 0 gives f(1, a[0], b[0]).
    return platform::LazyList<C>::generate([off, f = std::move(f), a, b](std::size_t i) {
      return f(off + static_cast<platform::Int>(i), a[i], b[i]);
    });
  }
  platform::Int i = off;
  // At least one list is finite here, so `zipHeld` runs its loop to the end before returning. That
  // keeps the references to f and i valid for every call, and the front-to-back order makes i++
  // match the position.
  return zipHeld([&f, &i](const A& x, const B& y) { return f(i++, x, y); }, a, b);
}
// f(off + i, t) over the alignment of two held lists.
template <class F, class A, class B>
auto ialignHeld(platform::Int off, F f, const platform::LazyList<A>& a, const platform::LazyList<B>& b) {
  // One endless side is enough to make an alignment endless, unlike a zip. With a of length 2 and
  // b endless, indices off and off + 1 get both elements and all later ones get only b's.
  bool endless = a.endless() || b.endless();
  if (!endless) {
    // The vectors are passed as lvalues and read in place; this works because `holdList` with
    // false collects everything before returning.
    return holdList(withindex::imapListOff(off, std::move(f), Pairmesh<platform::ListK>::align(a.vector(), b.vector())),
                    false);
  }
  // The result is read after this call returns, so the lists are passed as temporaries that the
  // alignment takes over instead of viewing the caller's. Passing true matters as well: collecting
  // an endless list would not finish.
  return holdList(withindex::imapListOff(off, std::move(f),
                                         Pairmesh<platform::ListK>::align(platform::LazyList<A>(a), platform::LazyList<B>(b))),
                  true);
}
}  // namespace detail

template <>
struct PairmeshWithIndex<platform::ZipListK> {
  template <class F, class A, class B>
  static auto ialignWith(F f, const platform::ZipList<A>& a, const platform::ZipList<B>& b) {
    auto xs = detail::ialignHeld(0, std::move(f), a.getZipList, b.getZipList);
    // The element type depends on what f returns, so it is read off the held list instead of being
    // spelled out.
    return platform::ZipList<typename decltype(xs)::value_type>{std::move(xs)};
  }
};
template <>
struct ZipWithIndex<platform::ZipListK> {
  template <class F, class A, class B>
  static auto izipWith(F f, const platform::ZipList<A>& a, const platform::ZipList<B>& b) {
    auto xs = detail::izipHeld(0, std::move(f), a.getZipList, b.getZipList);
    return platform::ZipList<typename decltype(xs)::value_type>{std::move(xs)};
  }
};
template <>
struct RepeatWithIndex<platform::ZipListK> {
  // f(0), f(1), ...: the list's.
  template <class F>
  static auto irepeat(F f) {
    using C = detail::IndexedResult<F, platform::Int>;
    // Every element is computed from its position alone, with no count carried from one to the
    // next.
    return platform::ZipList<C>{
        platform::LazyList<C>::generate([f = std::move(f)](std::size_t i) { return f(static_cast<platform::Int>(i)); })};
  }
};

template <>
struct PairmeshWithIndex<platform::NonEmptyK> {
  // f(0, These of the first elements), then the list alignment of the rests indexed from 1.
  template <class F, class A, class B>
  static auto ialignWith(F f, const platform::NonEmpty<A>& a, const platform::NonEmpty<B>& b) {
    using T = platform::These<A, B>;
    using C = detail::IndexedResult<F, platform::Int, T>;
    // Both heads exist, so index 0 always gets both elements. This call must stay a separate
    // statement before the next one, which moves f away. For lengths 1 and 3 the rest then yields
    // That at indices 1 and 2.
    C first = f(platform::Int{0}, T(a.head(), b.head()));
    return platform::NonEmpty<C>::withRest(std::move(first), detail::ialignHeld(1, std::move(f), a.rest(), b.rest()));
  }
};
template <>
struct ZipWithIndex<platform::NonEmptyK> {
  template <class F, class A, class B>
  static auto izipWith(F f, const platform::NonEmpty<A>& a, const platform::NonEmpty<B>& b) {
    using C = detail::IndexedResult<F, platform::Int, A, B>;
    // f is run on the heads at once, even when the rest is endless and computed later, and before
    // f is moved into the zip of the rests.
    C first = f(platform::Int{0}, a.head(), b.head());
    return platform::NonEmpty<C>::withRest(std::move(first), detail::izipHeld(1, std::move(f), a.rest(), b.rest()));
  }
};
template <>
struct RepeatWithIndex<platform::NonEmptyK> {
  // f(0) followed by f(1), f(2), ...
  template <class F>
  static auto irepeat(F f) {
    using C = detail::IndexedResult<F, platform::Int>;
    C first = f(platform::Int{0});
    // Position 0 of the rest is index 1 of the whole, hence the + 1; without it f(0) would appear
    // twice.
    return platform::NonEmpty<C>::withRest(
        std::move(first),
        platform::LazyList<C>::generate([f = std::move(f)](std::size_t i) { return f(static_cast<platform::Int>(i) + 1); }));
  }
};

// ---- Seq: the sequence's mapping with positions over the plain result ------------------------------------

template <>
struct PairmeshWithIndex<platform::SeqK> {
  template <class F, class A, class B>
  static auto ialignWith(F f, const platform::Seq<A>& a, const platform::Seq<B>& b) {
    // The plain alignment decides which sides are present at each position; the mapping then only
    // adds the position.
    return platform::mapWithIndex(std::move(f), Pairmesh<platform::SeqK>::align(a, b));
  }
};
template <>
struct ZipWithIndex<platform::SeqK> {
  template <class F, class A, class B>
  static auto izipWith(F f, const platform::Seq<A>& a, const platform::Seq<B>& b) {
    // The plain zip yields pairs, so this adaptor splits each one back into the two arguments f
    // expects after the index.
    return platform::mapWithIndex(
        [&f](platform::Int i, const std::pair<A, B>& p) { return f(i, p.first, p.second); },
        Zip<platform::SeqK>::zip(a, b));
  }
};

// ---- Maybe, Identity, Tagged: the unit index ---------------------------------------------------------------

namespace detail {
// The plain record's operation with f given the unit index.
template <class PM>
struct UnitPairmeshWithIndex {
  template <class F, class FA, class FB>
  static auto ialignWith(F f, const FA& a, const FB& b) {
    // The generic parameter accepts whatever These type the plain record passes, so one adaptor
    // serves several containers. How absent sides are treated is left wholly to PM.
    return PM::alignWith([f](const auto& t) { return f(platform::unit, t); }, a, b);
  }
};
template <class Z>
struct UnitZipWithIndex {
  template <class F, class FA, class FB>
  static auto izipWith(F f, const FA& a, const FB& b) {
    return Z::zipWith([f](const auto& x, const auto& y) { return f(platform::unit, x, y); }, a, b);
  }
};
template <class Rep>
struct UnitRepeatWithIndex {
  template <class F>
  static auto irepeat(F f) {
    // f runs once, right here, and its result is what gets repeated; with a single possible index
    // there is nothing to recompute.
    return Rep::repeat(f(platform::unit));
  }
};
}  // namespace detail

template <>
struct PairmeshWithIndex<platform::MaybeK> : detail::UnitPairmeshWithIndex<Pairmesh<platform::MaybeK>> {};
template <>
struct ZipWithIndex<platform::MaybeK> : detail::UnitZipWithIndex<Zip<platform::MaybeK>> {};
template <>
struct RepeatWithIndex<platform::MaybeK> : detail::UnitRepeatWithIndex<Repeat<platform::MaybeK>> {};
template <>
struct PairmeshWithIndex<platform::IdentityK> : detail::UnitPairmeshWithIndex<Pairmesh<platform::IdentityK>> {};
template <>
struct ZipWithIndex<platform::IdentityK> : detail::UnitZipWithIndex<Zip<platform::IdentityK>> {};
template <>
struct RepeatWithIndex<platform::IdentityK> : detail::UnitRepeatWithIndex<Repeat<platform::IdentityK>> {};
template <class S>
struct PairmeshWithIndex<platform::TaggedK<S>> : detail::UnitPairmeshWithIndex<Pairmesh<platform::TaggedK<S>>> {};
template <class S>
struct ZipWithIndex<platform::TaggedK<S>> : detail::UnitZipWithIndex<Zip<platform::TaggedK<S>>> {};
template <class S>
struct RepeatWithIndex<platform::TaggedK<S>> : detail::UnitRepeatWithIndex<Repeat<platform::TaggedK<S>>> {};

// ---- Proxy: no element, so no index --------------------------------------------------------------------

template <>
struct PairmeshWithIndex<platform::ProxyK> {
  // f is left unnamed because it is never called. Its type still matters, since the result's
  // element type comes from calling it with a `Void` index, so f must accept one.
  template <class F, class A, class B>
  static auto ialignWith(F, const platform::Proxy<A>&, const platform::Proxy<B>&) {
    return platform::Proxy<detail::IndexedResult<F, platform::Void, platform::These<A, B>>>{};
  }
};
template <>
struct ZipWithIndex<platform::ProxyK> {
  template <class F, class A, class B>
  static auto izipWith(F, const platform::Proxy<A>&, const platform::Proxy<B>&) {
    return platform::Proxy<detail::IndexedResult<F, platform::Void, A, B>>{};
  }
};
template <>
struct RepeatWithIndex<platform::ProxyK> {
  template <class F>
  static auto irepeat(F) {
    return platform::Proxy<detail::IndexedResult<F, platform::Void>>{};
  }
};

// ---- Functions from R: the argument ------------------------------------------------------------------------

template <class R>
struct PairmeshWithIndex<platform::FunctionK<R>> {
  template <class F, class A, class B>
  static auto ialignWith(F f, const std::function<A(R)>& a, const std::function<B(R)>& b) {
    using T = platform::These<A, B>;
    using C = std::decay_t<std::invoke_result_t<F&, R, const T&>>;
    // Both functions and f are captured by value, so the result does not depend on the arguments'
    // lifetime. Nothing runs until the result is called, and each call evaluates everything again.
    return std::function<C(R)>([f = std::move(f), a, b](R x) {
      // Both functions give a value for any argument, so f always receives both sides, never This
      // or That alone. Separate statements fix the order, a before b; inside a single call the
      // order would be unspecified.
      A l = a(x);
      B r = b(x);
      return f(x, T(std::move(l), std::move(r)));
    });
  }
};
template <class R>
struct ZipWithIndex<platform::FunctionK<R>> {
  template <class F, class A, class B>
  static auto izipWith(F f, const std::function<A(R)>& a, const std::function<B(R)>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, R, const A&, const B&>>;
    return std::function<C(R)>([f = std::move(f), a, b](R x) {
      // Named results keep a running before b, as in the alignment above, and are passed to f as
      // lvalues.
      A l = a(x);
      B r = b(x);
      return f(x, l, r);
    });
  }
};
template <class R>
struct RepeatWithIndex<platform::FunctionK<R>> {
  // f itself.
  template <class F>
  static auto irepeat(F f) {
    return std::function<std::decay_t<std::invoke_result_t<F&, R>>(R)>(std::move(f));
  }
};

// ---- Product: Left indices in the first component, Right in the second ---------------------------------------

template <class F, class G>
  requires IsPairmeshWithIndex<F> && IsPairmeshWithIndex<G>
struct PairmeshWithIndex<platform::ProductK<F, G>> {
  using E = platform::Either<Index_t<F>, Index_t<G>>;
  template <class H, class A, class B>
  static auto ialignWith(H h, const platform::functor::Product<F, G, A>& x,
                         const platform::functor::Product<F, G, B>& y) {
    // The call is qualified because the plain name would find this struct's own static member and
    // hide the namespace function. h is copied into each lambda since both components need it.
    auto l = data_pairmesh_internal::ialignWith(
        [h](const Index_t<F>& i, const auto& t) { return h(E(platform::Left(i)), t); }, x.first, y.first);
    // The components are aligned independently, each with its own indices: for two list
    // components, the element at position 0 of each gets Left 0 and Right 0 respectively.
    auto r = data_pairmesh_internal::ialignWith(
        [h](const Index_t<G>& j, const auto& t) { return h(E(platform::Right(j)), t); }, x.second, y.second);
    return detail::product<F, G>(std::move(l), std::move(r));
  }
};
template <class F, class G>
  requires IsZipWithIndex<F> && IsZipWithIndex<G>
struct ZipWithIndex<platform::ProductK<F, G>> {
  using E = platform::Either<Index_t<F>, Index_t<G>>;
  template <class H, class A, class B>
  static auto izipWith(H h, const platform::functor::Product<F, G, A>& x,
                       const platform::functor::Product<F, G, B>& y) {
    // A short first component does not shorten the second, because each zip ends by its own rules.
    auto l = data_pairmesh_internal::izipWith(
        [h](const Index_t<F>& i, const A& a, const B& b) { return h(E(platform::Left(i)), a, b); }, x.first,
        y.first);
    auto r = data_pairmesh_internal::izipWith(
        [h](const Index_t<G>& j, const A& a, const B& b) { return h(E(platform::Right(j)), a, b); }, x.second,
        y.second);
    return detail::product<F, G>(std::move(l), std::move(r));
  }
};
template <class F, class G>
  requires IsRepeatWithIndex<F> && IsRepeatWithIndex<G> && IsHeldRepeat<F> && IsHeldRepeat<G>
struct RepeatWithIndex<platform::ProductK<F, G>> {
  using E = platform::Either<Index_t<F>, Index_t<G>>;
  template <class H>
  static auto irepeat(H h) {
    // The container kind is given explicitly because a fill has no container argument to deduce it
    // from.
    auto l = data_pairmesh_internal::irepeat<F>([h](const Index_t<F>& i) { return h(E(platform::Left(i))); });
    auto r = data_pairmesh_internal::irepeat<G>([h](const Index_t<G>& j) { return h(E(platform::Right(j))); });
    return detail::product<F, G>(std::move(l), std::move(r));
  }
};

// ---- Compose: the pair of the outer and the inner index ------------------------------------------------------

template <class F, class G>
  requires IsPairmeshWithIndex<F> && IsPairmeshWithIndex<G>
struct PairmeshWithIndex<platform::ComposeK<F, G>> {
  using I = Index_t<F>;
  using J = Index_t<G>;
  using P = std::pair<I, J>;
  template <class H, class A, class B>
  static auto ialignWith(H h, const platform::Compose<F, G, A>& x, const platform::Compose<F, G, B>& y) {
    using GA = platform::Of<G, A>;
    using GB = platform::Of<G, B>;
    using T = platform::These<A, B>;
    // The lambda declares no return type, so all its returns must have exactly the same type; a
    // change to one branch has to be matched in the others.
    auto step = [h](const I& i, const platform::These<GA, GB>& t) {
      // Only the left side has an inner container at i, so there is nothing to align and each of
      // its elements is wrapped as This. For the lists [[a, b]] and [[c], [d]], h gets (0,0) with
      // These a c, (0,1) with This b and (1,0) with That d.
      if (t.isThis())
        return withindex::imap([h, i](const J& j, const A& a) { return h(P(i, j), T::This(a)); }, t.here());
      if (t.isThat())
        return withindex::imap([h, i](const J& j, const B& b) { return h(P(i, j), T::That(b)); }, t.there());
      // i is captured by value, since it is a reference parameter of step and an inner result read
      // on demand calls this lambda after step has returned.
      return detail::own<G>(data_pairmesh_internal::ialignWith(
          [h, i](const J& j, const T& e) { return h(P(i, j), e); }, t.here(), t.there()));
    };
    return detail::compose<F, G>(data_pairmesh_internal::ialignWith(step, x.getCompose, y.getCompose));
  }
};
template <class F, class G>
  requires IsZipWithIndex<F> && IsZipWithIndex<G>
struct ZipWithIndex<platform::ComposeK<F, G>> {
  using I = Index_t<F>;
  using J = Index_t<G>;
  using P = std::pair<I, J>;
  template <class H, class A, class B>
  static auto izipWith(H h, const platform::Compose<F, G, A>& x, const platform::Compose<F, G, B>& y) {
    // step runs only at outer positions that both sides have, so no This or That case arises. The
    // inner zip then applies the same rule within each pair of inner containers.
    auto step = [h](const I& i, const platform::Of<G, A>& ga, const platform::Of<G, B>& gb) {
      return detail::own<G>(data_pairmesh_internal::izipWith(
          [h, i](const J& j, const A& a, const B& b) { return h(P(i, j), a, b); }, ga, gb));
    };
    return detail::compose<F, G>(data_pairmesh_internal::izipWith(step, x.getCompose, y.getCompose));
  }
};
template <class F, class G>
  requires IsRepeatWithIndex<F> && IsRepeatWithIndex<G> && IsHeldRepeat<F> && IsHeldRepeat<G>
struct RepeatWithIndex<platform::ComposeK<F, G>> {
  using I = Index_t<F>;
  using J = Index_t<G>;
  using P = std::pair<I, J>;
  template <class H>
  static auto irepeat(H h) {
    // The outer fill makes a whole inner fill for each i, and the inner function keeps its own
    // copy of i. Outer position 2 and inner position 5 thus give h(P(2, 5)).
    return detail::compose<F, G>(data_pairmesh_internal::irepeat<F>([h](const I& i) {
      return data_pairmesh_internal::irepeat<G>([h, i](const J& j) { return h(P(i, j)); });
    }));
  }
};

}  // namespace foundry::data_pairmesh_internal
