// platform/core/bifoldable.hpp
//
// `Bifoldable`, the interface that folds the values of both parameters of a two-parameter
// constructor (the tags of core/bifunctor.hpp), in the order the value holds them: f on the first
// parameter's values, g on the second's.
//
//   namespace platform = foundry::platform;
//   platform::bifoldr([](int a, int acc) { return a - acc; }, [](int b, int acc) { return b - acc; },
//                     0, std::pair<int, int>{5, 2});                        // 5 - (2 - 0) = 3
//   platform::bifoldl([](int acc, int a) { return acc - a; }, [](int acc, int b) { return acc - b; },
//                     0, std::pair<int, int>{5, 2});                        // (0 - 5) - 2 = -7
//   platform::bifoldMap([](int x) { return std::vector<int>{x}; },
//                       [](int y) { return std::vector<int>{y, y}; },
//                       platform::Either<int, int>(platform::Right(2)));    // {2, 2}
//
// Implementing it: specialise `Bifoldable<K2>` with
// `static Z bifoldr(F f, G g, Z z, const P&)` (f(first value, accumulator), g(second value,
// accumulator)); `bifoldMap` and `bifoldl` may be given as well, and default to `bifoldr`. The
// monoid of `bifoldMap` is the type of f's results (of g's when f cannot take the first
// parameter's type, as for the type-only parameter of `Tagged`).
#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::platform {

template <class K2>
struct Bifoldable;
template <class K2>
concept IsBifoldable = requires { sizeof(Bifoldable<K2>); };

// The values of both parameters folded from the right: f(a, acc) on the first's, g(b, acc) on
// the second's, starting from z.
template <class F, class G, class Z, class P>
Z bifoldr(F&& f, G&& g, Z z, const P& x) {
  return Bifoldable<KindOf2_t<P>>::bifoldr(std::forward<F>(f), std::forward<G>(g), std::move(z), x);
}

namespace detail {
template <class F, class G, class A, class B>
struct BifoldMonoid {
  using type = ResultOf<G, B>;
};
template <class F, class G, class A, class B>
  requires std::is_invocable_v<F&, const A&>
struct BifoldMonoid<F, G, A, B> {
  using type = ResultOf<F, A>;
};
}  // namespace detail

// The combination, in order, of f of every first value and g of every second value (`mempty`
// for none).
template <class F, class G, class P>
auto bifoldMap(F&& f, G&& g, const P& x) {
  using K = KindOf2_t<P>;
  if constexpr (requires { Bifoldable<K>::bifoldMap(f, g, x); }) {
    return Bifoldable<K>::bifoldMap(std::forward<F>(f), std::forward<G>(g), x);
  } else {
    using M = typename detail::BifoldMonoid<F, G, typename KindOf2<P>::first,
                                            typename KindOf2<P>::second>::type;
    return Bifoldable<K>::bifoldr([&f](const auto& a, M acc) { return mappend(M(f(a)), acc); },
                                  [&g](const auto& b, M acc) { return mappend(M(g(b)), acc); },
                                  mempty<M>(), x);
  }
}

// The values of both parameters folded from the left: f(acc, a) on the first's, g(acc, b) on
// the second's, starting from z.
template <class F, class G, class Z, class P>
Z bifoldl(F&& f, G&& g, Z z, const P& x) {
  using K = KindOf2_t<P>;
  if constexpr (requires { Bifoldable<K>::bifoldl(f, g, z, x); }) {
    return Bifoldable<K>::bifoldl(std::forward<F>(f), std::forward<G>(g), std::move(z), x);
  } else {
    // The right fold builds the steps, first value outermost; they then run from z.
    using Step = std::function<Z(Z)>;
    Step run = Bifoldable<K>::bifoldr(
        [&f](const auto& a, Step rest) -> Step {
          return [&f, a, rest = std::move(rest)](Z acc) { return rest(f(std::move(acc), a)); };
        },
        [&g](const auto& b, Step rest) -> Step {
          return [&g, b, rest = std::move(rest)](Z acc) { return rest(g(std::move(acc), b)); };
        },
        Step([](Z acc) { return acc; }), x);
    return run(std::move(z));
  }
}

template <>
struct Bifoldable<PairK2> {
  template <class F, class G, class Z, class A, class B>
  static Z bifoldr(F&& f, G&& g, Z z, const std::pair<A, B>& p) {
    return f(p.first, g(p.second, std::move(z)));
  }
};
template <>
struct Bifoldable<EitherK2> {
  template <class F, class G, class Z, class A, class B>
  static Z bifoldr(F&& f, G&& g, Z z, const Either<A, B>& e) {
    if (e.isLeft()) return f(e.fromLeft(), std::move(z));
    return g(e.fromRight(), std::move(z));
  }
};
// The held value is the first parameter's; the second is type-only and holds none.
template <>
struct Bifoldable<ConstK2> {
  template <class F, class G, class Z, class A, class B>
  static Z bifoldr(F&& f, G&&, Z z, const Const<A, B>& c) {
    return f(c.getConst, std::move(z));
  }
  template <class F, class G, class A, class B>
  static ResultOf<F, A> bifoldMap(F&& f, G&&, const Const<A, B>& c) {
    return f(c.getConst);
  }
};
// The first parameter is type-only and holds none; the held value is the second parameter's.
template <>
struct Bifoldable<TaggedK2> {
  template <class F, class G, class Z, class A, class B>
  static Z bifoldr(F&&, G&& g, Z z, const Tagged<A, B>& t) {
    return g(t.unTagged, std::move(z));
  }
  template <class F, class G, class A, class B>
  static ResultOf<G, B> bifoldMap(F&&, G&& g, const Tagged<A, B>& t) {
    return g(t.unTagged);
  }
};
// A tuple's last two components; the ones before them are not folded.
template <class... Xs>
struct Bifoldable<TupleK2<Xs...>> {
  template <class F, class G, class Z, class A, class B>
  static Z bifoldr(F&& f, G&& g, Z z, const std::tuple<Xs..., A, B>& t) {
    return f(std::get<sizeof...(Xs)>(t), g(std::get<sizeof...(Xs) + 1>(t), std::move(z)));
  }
};

}  // namespace foundry::platform
