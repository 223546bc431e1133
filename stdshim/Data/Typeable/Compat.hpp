// Data.Typeable.Compat
//
// Deciding the equality of two reflected types: `decT` (the homogeneous proof `Refl`) and `hdecT`
// (the proof `HRefl` between types of possibly different kinds), each a proof or a refutation.
//
//   namespace tc = foundry::data_typeable_compat;
//   using foundry::platform::Int, foundry::platform::Word;
//   tc::decT<Int, Int>().isRight();    // true: Right Refl
//   tc::hdecT<Int, Word>().isLeft();   // true: a refutation
#pragma once

#include <platform/core/base.hpp>
#include <platform/reflect/equality.hpp>
#include <platform/reflect/typeable.hpp>

#include "Type/Reflection/Compat.hpp"

namespace foundry::data_typeable_compat {

using type_reflection_compat::Refutation;

// `decTypeRep` of the representations of A and B.
template <platform::IsTypeable A, platform::IsTypeable B>
[[nodiscard]] auto hdecT() {
  return type_reflection_compat::decTypeRep(platform::typeRep<A>(), platform::typeRep<B>());
}

// The same decision, with the homogeneous proof.
template <platform::IsTypeable A, platform::IsTypeable B>
[[nodiscard]] platform::Either<Refutation<platform::TypeEq<A, B>>, platform::TypeEq<A, B>> decT() {
  auto d = hdecT<A, B>();
  if (d.isRight()) return platform::Right(platform::typeEqOf(d.fromRight()));
  return platform::Left(Refutation<platform::TypeEq<A, B>>(d.fromLeft().text()));
}

}  // namespace foundry::data_typeable_compat
