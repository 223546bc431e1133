// Data.Bifunctor.Assoc
//
// `Assoc<P>`: re-nesting a two-parameter constructor P applied to itself, `assoc` from
// p (p a b) c to p a (p b c) and `unassoc` back. Its required interface is `platform::Bifunctor<P>`.
// Implemented for pairs, `Either`, `Const` and `Tagged`.
//
//   namespace as = foundry::data_bifunctor_assoc;
//   namespace platform = foundry::platform;
//   as::assoc(std::pair{std::pair{1, 2}, 3});                          // (1, (2, 3))
//   using E = platform::Either<platform::Either<int, char>, bool>;
//   as::assoc(E(platform::Left(platform::Either<int, char>(platform::Right('b')))));   // Right (Left 'b')
//
// Implementing it: specialise `Assoc<P>` (P a two-parameter tag with a `Bifunctor`) with
// `assoc` and `unassoc`; neither has a default. Components are moved into place, never evaluated.
#pragma once

#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/functors.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry {
namespace data_bifunctor_assoc {

template <class P>
struct Assoc;

template <class P>
concept IsAssoc = platform::IsBifunctor<P> && requires { sizeof(Assoc<P>); };

// p (p a b) c to p a (p b c).
template <class T>
  requires IsAssoc<platform::KindOf2_t<T>>
auto assoc(const T& x) {
  return Assoc<platform::KindOf2_t<T>>::assoc(x);
}
// p a (p b c) to p (p a b) c.
template <class T>
  requires IsAssoc<platform::KindOf2_t<T>>
auto unassoc(const T& x) {
  return Assoc<platform::KindOf2_t<T>>::unassoc(x);
}

template <>
struct Assoc<platform::PairK2> {
  template <class A, class B, class C>
  static std::pair<A, std::pair<B, C>> assoc(const std::pair<std::pair<A, B>, C>& x) {
    return {x.first.first, {x.first.second, x.second}};
  }
  template <class A, class B, class C>
  static std::pair<std::pair<A, B>, C> unassoc(const std::pair<A, std::pair<B, C>>& x) {
    return {{x.first, x.second.first}, x.second.second};
  }
};

template <>
struct Assoc<platform::EitherK2> {
  template <class A, class B, class C>
  static platform::Either<A, platform::Either<B, C>> assoc(
      const platform::Either<platform::Either<A, B>, C>& x) {
    using BC = platform::Either<B, C>;
    if (x.isRight()) return platform::Right(BC(platform::Right(x.fromRight())));
    const auto& inner = x.fromLeft();
    if (inner.isLeft()) return platform::Left(inner.fromLeft());
    return platform::Right(BC(platform::Left(inner.fromRight())));
  }
  template <class A, class B, class C>
  static platform::Either<platform::Either<A, B>, C> unassoc(
      const platform::Either<A, platform::Either<B, C>>& x) {
    using AB = platform::Either<A, B>;
    if (x.isLeft()) return platform::Left(AB(platform::Left(x.fromLeft())));
    const auto& inner = x.fromRight();
    if (inner.isLeft()) return platform::Left(AB(platform::Right(inner.fromLeft())));
    return platform::Right(inner.fromRight());
  }
};

// Both sides hold the same value, of the first parameter.
template <>
struct Assoc<platform::ConstK2> {
  template <class A, class B, class C>
  static platform::Const<A, platform::Const<B, C>> assoc(
      const platform::Const<platform::Const<A, B>, C>& x) {
    return {x.getConst.getConst};
  }
  template <class A, class B, class C>
  static platform::Const<platform::Const<A, B>, C> unassoc(
      const platform::Const<A, platform::Const<B, C>>& x) {
    return {{x.getConst}};
  }
};

// Both sides hold the same value, of the last parameter.
template <>
struct Assoc<platform::TaggedK2> {
  template <class A, class B, class C>
  static platform::Tagged<A, platform::Tagged<B, C>> assoc(
      const platform::Tagged<platform::Tagged<A, B>, C>& x) {
    return {{x.unTagged}};
  }
  template <class A, class B, class C>
  static platform::Tagged<platform::Tagged<A, B>, C> unassoc(
      const platform::Tagged<A, platform::Tagged<B, C>>& x) {
    return {x.unTagged.unTagged};
  }
};

}  // namespace data_bifunctor_assoc

// ---- Type reflection --------------------------------------------------------------------------
// `Assoc` reflects as "Assoc" in module Data.Bifunctor.Assoc of regroup, of kind
// (Type -> Type -> Type) -> Constraint.
namespace platform {
template <>
struct TypeableCon<data_bifunctor_assoc::Assoc> {
  static TyCon tyCon();
};
}  // namespace platform
}  // namespace foundry
