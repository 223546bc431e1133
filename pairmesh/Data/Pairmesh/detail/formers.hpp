// pairmesh/Data/Pairmesh/detail/formers.hpp: the implementations for functions from a fixed
// argument type, `Product` and `Compose`, for Internal.hpp; not to be included directly.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <platform/control/function.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/these.hpp>

#include "Data/Pairmesh/detail/core.hpp"

namespace foundry::data_pairmesh_internal {

// A `Repeat` whose `repeat` gives a value of the container type itself (not an endless view):
// what a product, a composition or `Zippy` can hold.
template <class K>
concept IsHeldRepeat = IsRepeat<K> && std::same_as<decltype(Repeat<K>::repeat(0)), platform::Of<K, int>>;

// ---- Functions from R: the element for an argument is computed at each application ------------------

template <class R>
struct Pairmesh<platform::FunctionK<R>> {
  template <class A, class B>
  static std::function<platform::These<A, B>(R)> align(const std::function<A(R)>& p, const std::function<B(R)>& q) {
    // Applying the result runs p, then q, and passes both values to Id as one These with both
    // sides; a function has a value for every argument, so no one-sided case exists.
    return alignWith(detail::Id{}, p, q);
  }
  // h(These (p x) (q x)), p x computed before q x, each once per application.
  template <class H, class A, class B>
  static auto alignWith(H h, const std::function<A(R)>& p, const std::function<B(R)>& q) {
    using C = platform::ResultOf<H, platform::These<A, B>>;
    // The closure holds its own copies of p and q and the moved h, so the result may outlive the
    // arguments. Nothing runs until it is applied, and a second application computes everything
    // again. The lambda is not mutable, so h must be callable when const.
    return std::function<C(R)>([h = std::move(h), p, q](R x) {
      // Separate statements fix the order. Written as two arguments of one call, p(x) and q(x)
      // could run in either order.
      A a = p(x);
      B b = q(x);
      return h(platform::These<A, B>(std::move(a), std::move(b)));
    });
  }
};
template <class R>
struct Zip<platform::FunctionK<R>> {
  template <class A, class B>
  static std::function<std::pair<A, B>(R)> zip(const std::function<A(R)>& p, const std::function<B(R)>& q) {
    return zipWith(detail::MakePair{}, p, q);
  }
  template <class H, class A, class B>
  static auto zipWith(H h, const std::function<A(R)>& p, const std::function<B(R)>& q) {
    using C = platform::ResultOf<H, A, B>;
    // Built like alignWith above, with the same ownership and the same order of p before q, but h
    // receives the two values as separate arguments.
    return std::function<C(R)>([h = std::move(h), p, q](R x) {
      A a = p(x);
      B b = q(x);
      return h(a, b);
    });
  }
};
template <class R>
struct Repeat<platform::FunctionK<R>> {
  template <class A>
  static std::function<A(R)> repeat(A v) {
    // The argument is ignored, and each application returns a fresh copy of the stored value, so a
    // caller cannot change what later applications give.
    return [v = std::move(v)](R) { return v; };
  }
};

// ---- Product: the two components side by side -------------------------------------------------------

namespace detail {
// Joins two results into a Product. Each goes through `own` first, and the element type C is read
// from the first one alone, so both must have been made with functions of the same result type.
template <class F, class G, class X, class Y>
auto product(X&& x, Y&& y) {
  auto l = own<F>(std::forward<X>(x));
  auto r = own<G>(std::forward<Y>(y));
  using C = platform::ValueOf_t<decltype(l)>;
  return platform::functor::Product<F, G, C>{std::move(l), std::move(r)};
}
}  // namespace detail

template <class F, class G>
  requires IsPairmesh<F> && IsPairmesh<G>
struct Pairmesh<platform::ProductK<F, G>> {
  // The components do not influence each other. With an optional beside a sequence, x = (1, two
  // elements) and y = (empty, three elements) give This 1 in the first component and three
  // elements in the second, the last of them a That.
  template <class A, class B>
  static auto align(const platform::functor::Product<F, G, A>& x, const platform::functor::Product<F, G, B>& y) {
    return detail::product<F, G>(data_pairmesh_internal::align(x.first, y.first),
                                 data_pairmesh_internal::align(x.second, y.second));
  }
  // h is passed as an lvalue to both components and must not be moved into the first. The two
  // calls are arguments of one function call, so C++ does not fix which of them runs first; h
  // should not depend on that order.
  template <class H, class A, class B>
  static auto alignWith(H h, const platform::functor::Product<F, G, A>& x,
                        const platform::functor::Product<F, G, B>& y) {
    return detail::product<F, G>(data_pairmesh_internal::alignWith(h, x.first, y.first),
                                 data_pairmesh_internal::alignWith(h, x.second, y.second));
  }
};
template <class F, class G>
  requires IsAlign<F> && IsAlign<G>
struct Align<platform::ProductK<F, G>> {
  template <class A>
  static platform::functor::Product<F, G, A> nil() {
    // Both components have to be empty for the product to be neutral, which is why F and G must
    // each have an Align.
    return {data_pairmesh_internal::nil<F, A>(), data_pairmesh_internal::nil<G, A>()};
  }
};
template <class F, class G>
  requires IsUnalign<F> && IsUnalign<G>
struct Unalign<platform::ProductK<F, G>> {
  template <class T>
  static auto unalign(const platform::functor::Product<F, G, T>& x) {
    // xl and xr are the left and right parts of the first component, yl and yr those of the
    // second.
    auto [xl, xr] = data_pairmesh_internal::unalign(x.first);
    auto [yl, yr] = data_pairmesh_internal::unalign(x.second);
    // The four parts are regrouped by side, not by component: the left parts make the first
    // product and the right parts the second. Each part is used once, so all are moved.
    return std::pair(detail::product<F, G>(std::move(xl), std::move(yl)),
                     detail::product<F, G>(std::move(xr), std::move(yr)));
  }
  // The components' unalign after mapping each with h.
  template <class H, class C>
  static auto unalignWith(H h, const platform::functor::Product<F, G, C>& x) {
    // Mapping first turns every element into a These, after which the plain unalign applies. h is
    // copied for the first component because the second still needs it.
    auto [xl, xr] = data_pairmesh_internal::unalign(platform::Functor<F>::fmap(h, x.first));
    auto [yl, yr] = data_pairmesh_internal::unalign(platform::Functor<G>::fmap(h, x.second));
    return std::pair(detail::product<F, G>(std::move(xl), std::move(yl)),
                     detail::product<F, G>(std::move(xr), std::move(yr)));
  }
};
template <class F, class G>
  requires IsZip<F> && IsZip<G>
struct Zip<platform::ProductK<F, G>> {
  template <class A, class B>
  static auto zip(const platform::functor::Product<F, G, A>& x, const platform::functor::Product<F, G, B>& y) {
    // Each component is cut by its own rule, so the two can lose different elements: an empty
    // optional on one side empties the first component but leaves the second as it was zipped.
    return detail::product<F, G>(data_pairmesh_internal::zip(x.first, y.first),
                                 data_pairmesh_internal::zip(x.second, y.second));
  }
  template <class H, class A, class B>
  static auto zipWith(H h, const platform::functor::Product<F, G, A>& x,
                      const platform::functor::Product<F, G, B>& y) {
    return detail::product<F, G>(data_pairmesh_internal::zipWith(h, x.first, y.first),
                                 data_pairmesh_internal::zipWith(h, x.second, y.second));
  }
};
// Both repeats must give the container type itself, because the Product stores them as its two
// fields.
template <class F, class G>
  requires IsHeldRepeat<F> && IsHeldRepeat<G>
struct Repeat<platform::ProductK<F, G>> {
  template <class A>
  static platform::functor::Product<F, G, A> repeat(A v) {
    // v is used twice, so it is not moved into the first call.
    return {data_pairmesh_internal::repeat<F>(v), data_pairmesh_internal::repeat<G>(v)};
  }
};
template <class F, class G>
  requires IsUnzip<F> && IsUnzip<G>
struct Unzip<platform::ProductK<F, G>> {
  // Each component's unzip computed once.
  template <class P>
  static auto unzip(const platform::functor::Product<F, G, P>& x) {
    auto [xl, xr] = data_pairmesh_internal::unzip(x.first);
    auto [yl, yr] = data_pairmesh_internal::unzip(x.second);
    // The same regrouping as in unalign: first halves with first halves, second halves with second
    // halves.
    return std::pair(detail::product<F, G>(std::move(xl), std::move(yl)),
                     detail::product<F, G>(std::move(xr), std::move(yr)));
  }
  // The components' unzip after mapping each with h.
  template <class H, class C>
  static auto unzipWith(H h, const platform::functor::Product<F, G, C>& x) {
    // The mapped component is a container of pairs, which the plain unzip can split; h is applied
    // by the mapping alone, not by the unzip.
    auto [xl, xr] = data_pairmesh_internal::unzip(platform::Functor<F>::fmap(h, x.first));
    auto [yl, yr] = data_pairmesh_internal::unzip(platform::Functor<G>::fmap(h, x.second));
    return std::pair(detail::product<F, G>(std::move(xl), std::move(yl)),
                     detail::product<F, G>(std::move(xr), std::move(yr)));
  }
};

// ---- Compose: outer position by outer position, then inner --------------------------------------------

namespace detail {
// ValueOf_t is applied twice: once to the outer structure to reach the inner one, and once more to
// reach the element. For an optional holding a sequence of int, Inner is the sequence and the
// element type is int.
template <class F, class G, class X>
auto compose(X&& outer) {
  auto o = own<F>(std::forward<X>(outer));
  using Inner = platform::ValueOf_t<decltype(o)>;
  return platform::Compose<F, G, platform::ValueOf_t<Inner>>{std::move(o)};
}
// The inner structures of an inner unzip, held.
template <class G, class P>
auto ownPair(P&& p) {
  // Both halves are moved out even if p was passed as an lvalue, so callers should hand over a
  // pair that they no longer need, as unzipWith below does with a temporary.
  return std::pair(own<G>(std::move(p.first)), own<G>(std::move(p.second)));
}
}  // namespace detail

template <class F, class G>
  requires IsPairmesh<F> && IsPairmesh<G>
struct Pairmesh<platform::ComposeK<F, G>> {
  template <class A, class B>
  static auto align(const platform::Compose<F, G, A>& x, const platform::Compose<F, G, B>& y) {
    return alignWith(detail::Id{}, x, y);
  }
  // An inner structure that only one side has at an outer position stays whole, every element
  // tagged with its side; where both have one, the inner alignment.
  template <class H, class A, class B>
  static auto alignWith(H h, const platform::Compose<F, G, A>& x, const platform::Compose<F, G, B>& y) {
    using GA = platform::Of<G, A>;
    using GB = platform::Of<G, B>;
    using T = platform::These<A, B>;
    // Handles one outer position, and the outer alignWith decides which positions exist. With an
    // optional outside and sequences inside, x = [1, 2] and y empty reach this as This, and the
    // result is [h(This 1), h(This 2)]. h is held by value because the outer structure may keep
    // this function.
    auto step = [h](const platform::These<GA, GB>& t) {
      if (t.isThis()) return platform::Functor<G>::fmap([h](const A& a) { return h(T::This(a)); }, t.here());
      if (t.isThat()) return platform::Functor<G>::fmap([h](const B& b) { return h(T::That(b)); }, t.there());
      // A lambda with a deduced return type must return the same type everywhere, so the inner
      // alignment is passed through `own` to match what fmap returns in the two branches above.
      return detail::own<G>(data_pairmesh_internal::alignWith(h, t.here(), t.there()));
    };
    return detail::compose<F, G>(data_pairmesh_internal::alignWith(step, x.getCompose, y.getCompose));
  }
};
template <class F, class G>
  requires IsAlign<F> && IsPairmesh<G>
struct Align<platform::ComposeK<F, G>> {
  template <class A>
  static platform::Compose<F, G, A> nil() {
    // An empty outer structure has no inner ones, so an empty value of G is never needed; that is
    // why only F must be an Align.
    return {data_pairmesh_internal::nil<F, platform::Of<G, A>>()};
  }
};
template <class F, class G>
  requires IsZip<F> && IsZip<G>
struct Zip<platform::ComposeK<F, G>> {
  template <class A, class B>
  static auto zip(const platform::Compose<F, G, A>& x, const platform::Compose<F, G, B>& y) {
    return zipWith(detail::MakePair{}, x, y);
  }
  template <class H, class A, class B>
  static auto zipWith(H h, const platform::Compose<F, G, A>& x, const platform::Compose<F, G, B>& y) {
    // Works on the two inner structures at one shared outer position, and holds h by value as
    // alignWith does. The result goes through `own` because it becomes an element of the outer
    // structure.
    auto inner = [h](const platform::Of<G, A>& gx, const platform::Of<G, B>& gy) {
      return detail::own<G>(data_pairmesh_internal::zipWith(h, gx, gy));
    };
    // Both levels are cut separately. With sequences outside and optionals inside, outer lengths 2
    // and 3 give 2 positions, and each of these is empty wherever either of its optionals is.
    return detail::compose<F, G>(data_pairmesh_internal::zipWith(inner, x.getCompose, y.getCompose));
  }
};
template <class F, class G>
  requires IsHeldRepeat<F> && IsHeldRepeat<G>
struct Repeat<platform::ComposeK<F, G>> {
  // One inner structure, shared by every outer position.
  template <class A>
  static platform::Compose<F, G, A> repeat(A v) {
    // The inner repeat is built first and becomes the value that the outer one repeats. It must
    // therefore be a storable value, which the IsHeldRepeat constraint ensures.
    return {data_pairmesh_internal::repeat<F>(data_pairmesh_internal::repeat<G>(std::move(v)))};
  }
};
template <class F, class G>
  requires IsUnzip<F> && IsUnzip<G>
struct Unzip<platform::ComposeK<F, G>> {
  // The outer unzipWith of the inner unzipWith h, computed once.
  template <class H, class C>
  static auto unzipWith(H h, const platform::Compose<F, G, C>& x) {
    // The inner unzipWith splits one inner structure into two, and ownPair makes both halves fit
    // to be stored. The outer unzipWith then sees a function from an element to a pair and splits
    // the outer structure by it.
    auto p = data_pairmesh_internal::unzipWith(
        [h](const platform::Of<G, C>& g) { return detail::ownPair<G>(data_pairmesh_internal::unzipWith(h, g)); },
        x.getCompose);
    // p is stored first because both halves come from the same outer unzip; calling it separately
    // for each half would run h twice as often.
    return std::pair(detail::compose<F, G>(std::move(p.first)), detail::compose<F, G>(std::move(p.second)));
  }
  template <class P>
  static auto unzip(const platform::Compose<F, G, P>& x) {
    return unzipWith(detail::Id{}, x);
  }
};

}  // namespace foundry::data_pairmesh_internal
