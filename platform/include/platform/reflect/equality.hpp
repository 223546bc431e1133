// platform/reflect/equality.hpp
//
// Witnesses of type equality: a value of `TypeEq<A, B>` (`:~:`) or `HTypeEq<A, B>` (`:~~:`, of
// types of possibly different kinds) is a proof that A and B are the same type. `Refl<A>()` and
// `HRefl<A>()` prove it of one C++ type; a proof between two C++ types that reflect as the same type
// (`String` and `std::vector<Char>`) is given only by the reflection's decision `eqTypeRep`.
// Nothing else builds one.
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   platform::TypeEq<Int, Int> p = platform::Refl<Int>();
//   platform::castWith(p, Int{3});      // 3
#pragma once

#include <type_traits>

#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry::platform {

template <class A, class B>
class TypeEq;
template <class A, class B>
class HTypeEq;

namespace detail {
// Builds proofs that the reflection has decided; for the type-representation decisions only.
struct ReflectedEquality {
  template <class A, class B>
  static TypeEq<A, B> typeEq() {
    return TypeEq<A, B>();
  }
  template <class A, class B>
  static HTypeEq<A, B> hTypeEq() {
    return HTypeEq<A, B>();
  }
};
}  // namespace detail

// A proof that A and B are the same type (`Refl`).
template <class A, class B>
class TypeEq {
  constexpr TypeEq() = default;
  template <class C>
  friend constexpr TypeEq<C, C> Refl();
  friend struct detail::ReflectedEquality;

 public:
  friend constexpr bool operator==(TypeEq, TypeEq) { return true; }
};
// A proof that A and B, of possibly different kinds, are the same type (`HRefl`).
template <class A, class B>
class HTypeEq {
  constexpr HTypeEq() = default;
  template <class C>
  friend constexpr HTypeEq<C, C> HRefl();
  friend struct detail::ReflectedEquality;

 public:
  friend constexpr bool operator==(HTypeEq, HTypeEq) { return true; }
};

template <class A>
[[nodiscard]] constexpr TypeEq<A, A> Refl() {
  return TypeEq<A, A>();
}
template <class A>
[[nodiscard]] constexpr HTypeEq<A, A> HRefl() {
  return HTypeEq<A, A>();
}

// x, as a B: only where A and B are one C++ type.
template <class A, class B>
  requires std::is_same_v<A, B>
[[nodiscard]] constexpr const B& castWith(TypeEq<A, B>, const A& x) noexcept {
  return x;
}
template <class A, class B>
[[nodiscard]] constexpr TypeEq<B, A> sym(TypeEq<A, B>) {
  return detail::ReflectedEquality::typeEq<B, A>();
}

// The proof that A and B are the same type, when their representations have the same
// fingerprint; `Nothing` otherwise.
template <class A, class B>
[[nodiscard]] Maybe<HTypeEq<A, B>> eqTypeRep(const TypeRep<A>& a, const TypeRep<B>& b) {
  if (!sameTypeRep(a, b)) return Nothing;
  return detail::ReflectedEquality::hTypeEq<A, B>();
}
// The homogeneous proof of the same equality.
template <class A, class B>
[[nodiscard]] TypeEq<A, B> typeEqOf(HTypeEq<A, B>) {
  return detail::ReflectedEquality::typeEq<A, B>();
}

template <class A, class B>
struct Show<TypeEq<A, B>> {
  static void showsPrec(int, TypeEq<A, B>, String& out) { out += U"Refl"; }
};
template <class A, class B>
struct Show<HTypeEq<A, B>> {
  static void showsPrec(int, HTypeEq<A, B>, String& out) { out += U"HRefl"; }
};

// Constructor tags: of the second type, and of both.
template <class A>
struct TypeEqK {
  template <class B>
  using of = TypeEq<A, B>;
};
template <class A>
struct HTypeEqK {
  template <class B>
  using of = HTypeEq<A, B>;
};
struct TypeEqK2 {
  template <class A, class B>
  using of = TypeEq<A, B>;
};
struct HTypeEqK2 {
  template <class A, class B>
  using of = HTypeEq<A, B>;
};
template <class A, class B>
struct KindOf<TypeEq<A, B>> {
  using type = TypeEqK<A>;
  using value = B;
};
template <class A, class B>
struct KindOf<HTypeEq<A, B>> {
  using type = HTypeEqK<A>;
  using value = B;
};
template <class A, class B>
struct KindOf2<TypeEq<A, B>> {
  using type = TypeEqK2;
  using first = A;
  using second = B;
};
template <class A, class B>
struct KindOf2<HTypeEq<A, B>> {
  using type = HTypeEqK2;
  using first = A;
  using second = B;
};

}  // namespace foundry::platform
