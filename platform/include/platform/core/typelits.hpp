// platform/core/typelits.hpp
//
// Type-level literals and their run-time witnesses: `SChar<C>` (a character), `SNat<N>` (a natural
// number, held in 64 bits: the C++ template argument is a `Word64`) and `SSymbol<S>` (a string,
// written as a UTF-8 literal). Each type has exactly one value, the witness of its literal.
// Equality and ordering of the witnesses are given by the stdpatch library (Data.Orphans).
//
//   namespace platform = foundry::platform;
//   platform::SNat<42>::value;                    // 42
//   platform::charVal(platform::SChar<U'x'>{});   // U'x'
//   platform::symbolVal(platform::SSymbol<"hello">{});   // U"hello"
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include <platform/core/base.hpp>

namespace foundry::platform {

// A string literal usable as a template argument (UTF-8).
template <std::size_t N>
struct FixedString {
  char text[N]{};
  constexpr FixedString(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: from a literal
  [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
};

template <Char C>
struct SChar {
  static constexpr Char value = C;
};
// N is 64 bits wide: naturals of 2^64 and above have no witness here.
template <Word64 N>
struct SNat {
  static constexpr Word64 value = N;
};
template <FixedString S>
struct SSymbol {
  static constexpr std::string_view value = S.view();
};

template <Char C>
[[nodiscard]] constexpr Char charVal(SChar<C>) noexcept {
  return C;
}
template <Word64 N>
[[nodiscard]] constexpr Word64 natVal(SNat<N>) noexcept {
  return N;
}
// The symbol's text, decoded from UTF-8.
template <FixedString S>
[[nodiscard]] String symbolVal(SSymbol<S>);

}  // namespace foundry::platform

#include <platform/core/show.hpp>

namespace foundry {
template <platform::FixedString S>
platform::String platform::symbolVal(SSymbol<S>) {
  return fromUtf8(S.view());
}
}  // namespace foundry
