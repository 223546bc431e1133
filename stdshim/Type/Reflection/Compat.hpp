// Type.Reflection.Compat
//
// Deciding the equality of two type representations: `sameTypeRep` (by their fingerprints) and
// `decTypeRep` (a proof that the types are equal, or a refutation of it).
//
//   namespace tr = foundry::type_reflection_compat;
//   namespace platform = foundry::platform;
//   using platform::Int, platform::Word;
//   tr::sameTypeRep(platform::typeRep<Int>(), platform::typeRep<Word>());   // false
//   auto d = tr::decTypeRep(platform::typeRep<Int>(), platform::typeRep<Int>());   // Right HRefl
//
// A refutation is a function from a proof of the equality to `Void`; no sound computation can
// give it a proof, and applied to one it raises ErrorCall "decTypeRep: Impossible equality proof "
// followed by the display of each type, " :~: " between them, with no call stack.
#pragma once

#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/reflect/equality.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry::type_reflection_compat {

// The refutation of the proposition P (a type-equality proof type).
template <class P>
class Refutation {
 public:
  explicit Refutation(platform::String text) : text_(std::move(text)) {}
  // Raises ErrorCall with the refutation's text.
  [[noreturn]] platform::Void operator()(const P&) const { throw platform::ErrorCall(text_); }
  [[nodiscard]] const platform::String& text() const noexcept { return text_; }

 private:
  platform::String text_;
};

namespace detail {
// "decTypeRep: Impossible equality proof <a> :~: <b>".
[[nodiscard]] platform::String impossibleProof(const platform::SomeTypeRep& a,
                                               const platform::SomeTypeRep& b);
}  // namespace detail

// True when a and b denote the same type: both words of their fingerprints are equal.
template <class A, class B>
[[nodiscard]] bool sameTypeRep(const platform::TypeRep<A>& a, const platform::TypeRep<B>& b) {
  return platform::typeRepFingerprint(a) == platform::typeRepFingerprint(b);
}

// `Right` of the proof when a and b denote the same type, else `Left` of a refutation.
template <class A, class B>
[[nodiscard]] platform::Either<Refutation<platform::HTypeEq<A, B>>, platform::HTypeEq<A, B>>
decTypeRep(const platform::TypeRep<A>& a, const platform::TypeRep<B>& b) {
  if (auto proof = platform::eqTypeRep(a, b)) return platform::Right(*proof);
  return platform::Left(Refutation<platform::HTypeEq<A, B>>(detail::impossibleProof(a, b)));
}

}  // namespace foundry::type_reflection_compat
