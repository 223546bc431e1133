// System.OsPath.Internal
//
// The conversions of native paths, each that of OsString in System.OsString.Internal (`OsPath`
// is `OsString`), and the path literals `osp` (the reflection model's constructor) and `_osp`
// (checked when the application is compiled).
//
//   namespace oi = foundry::system_ospath_internal;
//   namespace platform = foundry::platform;
//   using oi::operator""_osp;
//   oi::OsPath p = oi::encodeUtf(U"/tmp/caf\u00e9");      // strict UTF-8
//   oi::decodeUtf(p);                                     // U"/tmp/café"
//   U"/srv/data"_osp;                                     // a constant; U""_osp does not compile
//   platform::runQ(oi::osp().quoteExp(U""));              // Left "locator not valid: \"\""
#pragma once

#include <platform/bytes/bytestring.hpp>
#include <platform/reflect/lift.hpp>

#include "System/Locator/detail/literals.hpp"
#include "System/OsString/Internal.hpp"
#include "System/OsString/Internal/Types.hpp"

namespace foundry::system_ospath_internal {

// The native path and its unit.
using OsPath = system_osstring_internal_types::OsString;
using OsChar = system_osstring_internal_types::OsChar;

using system_osstring_internal::decodeFS;
using system_osstring_internal::decodeUtf;
using system_osstring_internal::decodeWith;
using system_osstring_internal::encodeFS;
using system_osstring_internal::encodeUtf;
using system_osstring_internal::encodeWith;
using system_osstring_internal::fromBytes;
using system_osstring_internal::pack;
using system_osstring_internal::unpack;

// The literal constructor `osp` of the reflection model: as an expression, the text encoded in
// strict UTF-8 (failing with the encoding failure's display), then checked with isValid of
// System.OsPath (failing with "locator not valid: " and the path as a string literal), then
// lifted; as a pattern, a type or declarations it fails with "illegal QuasiQuote (allowed as
// expression only, used as a pattern)" (a type, a declaration).
[[nodiscard]] const platform::QuasiQuoter& osp();

// The literal as a native path, a constant: strict UTF-8, then the POSIX rule (not empty, no
// NUL). An unencodable character or an invalid path fails the compilation.
template <system_osstring_detail::LiteralText T>
consteval OsPath operator""_osp() {
  if constexpr (!system_osstring_detail::allScalars(T)) {
    static_assert(system_osstring_detail::allScalars(T),
                  "Cannot decode input: osp: the literal holds a character that UTF-8 cannot "
                  "encode (a surrogate code point or a code above U+10FFFF)");
    return OsPath{};
  } else {
    static_assert(locator::detail::validPosixLiteral<T>(),
                  "locator not valid: osp: the literal is no valid path (empty, or holding NUL)");
    return OsPath{system_osstring_internal_types::PosixString{
        platform::ShortByteString::fromStatic(system_osstring_detail::Utf8Bytes<T>::bytes.data(),
                                              system_osstring_detail::Utf8Bytes<T>::bytes.size())}};
  }
}

}  // namespace foundry::system_ospath_internal
