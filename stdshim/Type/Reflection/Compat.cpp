/*
 * Builds the text that decTypeRep stores in a Refutation when its two types differ.
 */
#include "Type/Reflection/Compat.hpp"

namespace foundry::type_reflection_compat::detail {

platform::String impossibleProof(const platform::SomeTypeRep& a, const platform::SomeTypeRep& b) {
  platform::String out = U"decTypeRep: Impossible equality proof ";
  // Appends to out, so the order of these statements is the order of the text.
  platform::showsPrec(0, a, out);
  out += U" :~: ";
  platform::showsPrec(0, b, out);
  return out;
}

}  // namespace foundry::type_reflection_compat::detail
