// Data.Bifunctor.Swap
//
// `Swap<P>`: exchanging the two parameters of a two-parameter constructor P, `swap` from p a b to
// p b a. Implemented for pairs, `Either`, and the tuples of 3 to 7 components, where it exchanges
// the last two components and keeps the others in place.
//
//   namespace sw = foundry::data_bifunctor_swap;
//   namespace platform = foundry::platform;
//   sw::swap(std::pair{1, 'a'});                     // ('a', 1)
//   sw::swap(std::tuple{1, 2, 3});                   // (1, 3, 2)
//   sw::swap(platform::Either<int, char>(platform::Left(5)));   // Right 5
//
// Implementing it: specialise `Swap<P>` with `swap`. Components are moved, never evaluated.
#pragma once

#include <tuple>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry {
namespace data_bifunctor_swap {

template <class P>
struct Swap;

template <class P>
concept IsSwap = requires { sizeof(Swap<P>); };

// p a b to p b a.
template <class T>
  requires IsSwap<platform::KindOf2_t<T>>
auto swap(const T& x) {
  return Swap<platform::KindOf2_t<T>>::swap(x);
}

template <>
struct Swap<platform::PairK2> {
  template <class A, class B>
  static std::pair<B, A> swap(const std::pair<A, B>& x) {
    return {x.second, x.first};
  }
};

template <>
struct Swap<platform::EitherK2> {
  template <class A, class B>
  static platform::Either<B, A> swap(const platform::Either<A, B>& x) {
    if (x.isLeft()) return platform::Right(x.fromLeft());
    return platform::Left(x.fromRight());
  }
};

// The tuples of 3 to 7 components.
template <class... Xs>
  requires(sizeof...(Xs) >= 1 && sizeof...(Xs) <= 5)
struct Swap<platform::TupleK2<Xs...>> {
  template <class A, class B>
  static std::tuple<Xs..., B, A> swap(const std::tuple<Xs..., A, B>& x) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::tuple<Xs..., B, A>(std::get<I>(x)..., std::get<sizeof...(Xs) + 1>(x),
                                     std::get<sizeof...(Xs)>(x));
    }(std::index_sequence_for<Xs...>{});
  }
};

}  // namespace data_bifunctor_swap

// ---- Type reflection --------------------------------------------------------------------------
// `Swap` reflects as "Swap" in module Data.Bifunctor.Swap of regroup, of kind
// (Type -> Type -> Type) -> Constraint.
namespace platform {
template <>
struct TypeableCon<data_bifunctor_swap::Swap> {
  static TyCon tyCon();
};
}  // namespace platform
}  // namespace foundry
