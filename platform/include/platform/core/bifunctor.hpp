// platform/core/bifunctor.hpp
//
// Constructors of two parameters and `Bifunctor`, the interface that maps both. A two-parameter
// constructor has a tag of its own whose `of<A, B>` applies it (`EitherK2`, `PairK2`, `ConstK2`,
// `TaggedK2`, `ArgK2`, `TupleK2<Xs...>` for a tuple's last two components); `KindOf2` finds the
// tag and the two parameters of a constructed type.
//
//   namespace platform = foundry::platform;
//   auto p = platform::bimap([](int x) { return x + 1; }, [](char c) { return c == 'a'; },
//                            std::pair<int, char>{1, 'a'});                  // (2, true)
//   platform::second([](int x) { return -x; }, platform::Either<char, int>(platform::Right(3)));
//                                                                             // Right (-3)
//   platform::first([](int x) { return x * 2; }, std::tuple<char, int, int>{'x', 1, 2});
//                                                                             // ('x', 2, 2)
//
// Implementing it: specialise `KindOf2` for the constructed type and `Bifunctor<K2>` with `bimap`;
// `first` and `second` default to `bimap` with the identity on the other side.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/wrappers.hpp>

namespace foundry::platform {

// The two-parameter tag and the parameters of a constructed type: `KindOf2<Either<L, R>>` has
// `type = EitherK2`, `first = L`, `second = R`.
template <class T>
struct KindOf2;
template <class T>
using KindOf2_t = typename KindOf2<std::decay_t<T>>::type;
// The two-parameter tag K applied to A and B.
template <class K, class A, class B>
using Of2 = typename K::template of<A, B>;

struct PairK2 {
  template <class A, class B>
  using of = std::pair<A, B>;
};
struct EitherK2 {
  template <class A, class B>
  using of = Either<A, B>;
};
struct ConstK2 {
  template <class A, class B>
  using of = Const<A, B>;
};
struct TaggedK2 {
  template <class A, class B>
  using of = Tagged<A, B>;
};
struct ArgK2 {
  template <class A, class B>
  using of = Arg<A, B>;
};
// std::tuple<Xs..., A, B> as a constructor of A and B.
template <class... Xs>
struct TupleK2 {
  template <class A, class B>
  using of = std::tuple<Xs..., A, B>;
};

template <class A, class B>
struct KindOf2<std::pair<A, B>> {
  using type = PairK2;
  using first = A;
  using second = B;
};
template <class A, class B>
struct KindOf2<Either<A, B>> {
  using type = EitherK2;
  using first = A;
  using second = B;
};
template <class A, class B>
struct KindOf2<Const<A, B>> {
  using type = ConstK2;
  using first = A;
  using second = B;
};
template <class A, class B>
struct KindOf2<Tagged<A, B>> {
  using type = TaggedK2;
  using first = A;
  using second = B;
};
template <class A, class B>
struct KindOf2<Arg<A, B>> {
  using type = ArgK2;
  using first = A;
  using second = B;
};
namespace detail {
template <class Done, class... Rest>
struct SplitLastTwo;
template <class... Done, class A, class B>
struct SplitLastTwo<std::tuple<Done...>, A, B> {
  using tag = TupleK2<Done...>;
  using first = A;
  using second = B;
};
template <class... Done, class X, class A, class B, class... Rest>
struct SplitLastTwo<std::tuple<Done...>, X, A, B, Rest...>
    : SplitLastTwo<std::tuple<Done..., X>, A, B, Rest...> {};
}  // namespace detail
template <class X, class Y, class... Xs>
struct KindOf2<std::tuple<X, Y, Xs...>> {
  using split = detail::SplitLastTwo<std::tuple<>, X, Y, Xs...>;
  using type = typename split::tag;
  using first = typename split::first;
  using second = typename split::second;
};

// ---- Bifunctor --------------------------------------------------------------------------------

template <class K2>
struct Bifunctor;
template <class K2>
concept IsBifunctor = requires { sizeof(Bifunctor<K2>); };

// f on the first parameter's values, g on the second's.
template <class F, class G, class P>
auto bimap(F&& f, G&& g, const P& x) {
  return Bifunctor<KindOf2_t<P>>::bimap(std::forward<F>(f), std::forward<G>(g), x);
}
// f on the first parameter's values.
template <class F, class P>
auto first(F&& f, const P& x) {
  using K = KindOf2_t<P>;
  if constexpr (requires { Bifunctor<K>::first(f, x); }) {
    return Bifunctor<K>::first(std::forward<F>(f), x);
  } else {
    return Bifunctor<K>::bimap(std::forward<F>(f), [](const auto& b) { return b; }, x);
  }
}
// g on the second parameter's values.
template <class G, class P>
auto second(G&& g, const P& x) {
  using K = KindOf2_t<P>;
  if constexpr (requires { Bifunctor<K>::second(g, x); }) {
    return Bifunctor<K>::second(std::forward<G>(g), x);
  } else {
    return Bifunctor<K>::bimap([](const auto& a) { return a; }, std::forward<G>(g), x);
  }
}

template <>
struct Bifunctor<PairK2> {
  template <class F, class G, class A, class B>
  static std::pair<ResultOf<F, A>, ResultOf<G, B>> bimap(F&& f, G&& g, const std::pair<A, B>& p) {
    return {f(p.first), g(p.second)};
  }
};
template <>
struct Bifunctor<EitherK2> {
  template <class F, class G, class A, class B>
  static Either<ResultOf<F, A>, ResultOf<G, B>> bimap(F&& f, G&& g, const Either<A, B>& e) {
    if (e.isLeft()) return Left(f(e.fromLeft()));
    return Right(g(e.fromRight()));
  }
};
// The first parameter is the held value's type; the second is type-only and maps by g's type.
template <>
struct Bifunctor<ConstK2> {
  template <class F, class G, class A, class B>
  static Const<ResultOf<F, A>, ResultOf<G, B>> bimap(F&& f, G&&, const Const<A, B>& c) {
    return {f(c.getConst)};
  }
};
// The first parameter is type-only and maps by f's type; the second is the held value's type.
template <>
struct Bifunctor<TaggedK2> {
  template <class F, class G, class A, class B>
  static Tagged<ResultOf<F, A>, ResultOf<G, B>> bimap(F&&, G&& g, const Tagged<A, B>& t) {
    return {g(t.unTagged)};
  }
};
template <>
struct Bifunctor<ArgK2> {
  template <class F, class G, class A, class B>
  static Arg<ResultOf<F, A>, ResultOf<G, B>> bimap(F&& f, G&& g, const Arg<A, B>& a) {
    return {f(a.first), g(a.second)};
  }
};
template <class... Xs>
struct Bifunctor<TupleK2<Xs...>> {
  template <class F, class G, class A, class B>
  static auto bimap(F&& f, G&& g, const std::tuple<Xs..., A, B>& t) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::tuple<Xs..., ResultOf<F, A>, ResultOf<G, B>>(
          std::get<I>(t)..., f(std::get<sizeof...(Xs)>(t)), g(std::get<sizeof...(Xs) + 1>(t)));
    }(std::index_sequence_for<Xs...>{});
  }
};

}  // namespace foundry::platform
