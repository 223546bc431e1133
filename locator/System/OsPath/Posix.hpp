// System.OsPath.Posix
//
// POSIX paths: `PosixPath` (a `PosixString` of bytes) with every path rule, forwarded to
// System.OsPath.Posix.Internal; the facade only wraps and unwraps. The `_pstr` literal encodes
// in strict UTF-8 and checks the POSIX rule (not empty, no NUL) when compiled.
//
//   namespace pp = foundry::system_ospath_posix;
//   using pp::operator""_pstr;
//   pp::splitExtension(U"a/b.tar.gz"_pstr);              // {"a/b.tar", ".gz"}
//   pp::makeRelative(U"/home"_pstr, U"/home/bob"_pstr);  // "bob"
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "System/Locator/detail/facade.hpp"
#include "System/Locator/detail/literals.hpp"
#include "System/OsPath/Posix/Internal.hpp"
#include "System/OsString/Internal/Types.hpp"

namespace foundry {
namespace system_ospath_posix {

// The POSIX path and its unit.
using PosixPath = system_osstring_internal_types::PosixString;
using PosixChar = system_osstring_internal_types::PosixChar;

inline constexpr PosixChar pathSeparator{0x2F};
inline constexpr std::array<PosixChar, 1> pathSeparators{PosixChar{0x2F}};
inline constexpr PosixChar searchPathSeparator{0x3A};
inline constexpr PosixChar extSeparator{0x2E};

namespace detail {
using R = system_ospath_posix_internal::detail::R;
[[nodiscard]] inline const platform::ShortByteString& unwrap(const PosixPath& p) {
  return p.getPosixString;
}
inline constexpr auto wrap = [](platform::ShortByteString s) { return PosixPath{std::move(s)}; };
}  // namespace detail

#define LOCATOR_FACADE_PATH PosixPath
#define LOCATOR_FACADE_CHAR PosixChar
#define LOCATOR_FACADE_UNIT getPosixChar
#include "System/Locator/detail/facade_rows.hpp"

// The literal constructor `pstr` of the reflection model: as an expression, the text encoded in
// strict UTF-8 (failing with the encoding failure's display), then checked with isValid
// (failing with "locator not valid: " and the path as a string literal), then lifted; as a
// pattern, a type or declarations it fails with "illegal QuasiQuote (allowed as expression only,
// used as a pattern)" (a type, a declaration).
[[nodiscard]] const platform::QuasiQuoter& pstr();

// The literal as a POSIX path, a constant: strict UTF-8, then the POSIX rule. An unencodable
// character, an empty literal or a NUL fails the compilation.
template <system_osstring_detail::LiteralText T>
consteval PosixPath operator""_pstr() {
  if constexpr (!system_osstring_detail::allScalars(T)) {
    static_assert(system_osstring_detail::allScalars(T),
                  "Cannot decode input: pstr: the literal holds a character that UTF-8 cannot "
                  "encode (a surrogate code point or a code above U+10FFFF)");
    return PosixPath{};
  } else {
    static_assert(
        locator::detail::validPosixLiteral<T>(),
        "locator not valid: pstr: the literal is no valid POSIX path (empty, or holding NUL)");
    return PosixPath{
        platform::ShortByteString::fromStatic(system_osstring_detail::Utf8Bytes<T>::bytes.data(),
                                              system_osstring_detail::Utf8Bytes<T>::bytes.size())};
  }
}

}  // namespace system_ospath_posix

namespace system_osstring_internal_types_hidden {
// `</>` as an operator on PosixPath values: system_ospath_posix::combine(a, b), found by argument lookup.
[[nodiscard]] inline PosixString operator/(const PosixString& a, const PosixString& b) {
  return system_ospath_posix::combine(a, b);
}
}  // namespace system_osstring_internal_types_hidden
}  // namespace foundry
