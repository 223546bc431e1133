// System.OsPath.Windows
//
// Windows paths: `WindowsPath` (a `WindowsString` of 16-bit units) with every path rule,
// forwarded to System.OsPath.Windows.Internal; the facade only wraps and unwraps. A path of odd
// byte length fails where the rule reads its units ("Uneven number of bytes: ..."). The `_pstr`
// literal encodes in strict UTF-16LE and checks the Windows rules when compiled.
//
//   namespace wp = foundry::system_ospath_windows;
//   using wp::operator""_pstr;
//   wp::splitDrive(U"c:\\dir\\f"_pstr);             // {"c:\\", "dir\\f"}
//   wp::equalLocator(U"D:\\X"_pstr, U"d:/x/"_pstr);  // true
//   // U"c:\\nul.txt"_pstr does not compile: a reserved name
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "System/Locator/detail/facade.hpp"
#include "System/Locator/detail/literals.hpp"
#include "System/OsPath/Windows/Internal.hpp"
#include "System/OsString/Internal/Types.hpp"

namespace foundry {
namespace system_ospath_windows {

// The Windows path and its unit.
using WindowsPath = system_osstring_internal_types::WindowsString;
using WindowsChar = system_osstring_internal_types::WindowsChar;

inline constexpr WindowsChar pathSeparator{0x5C};
inline constexpr std::array<WindowsChar, 2> pathSeparators{WindowsChar{0x5C}, WindowsChar{0x2F}};
inline constexpr WindowsChar searchPathSeparator{0x3B};
inline constexpr WindowsChar extSeparator{0x2E};

namespace detail {
using R = system_ospath_windows_internal::detail::R;
[[nodiscard]] inline const platform::ShortByteString& unwrap(const WindowsPath& p) {
  return p.getWindowsString;
}
inline constexpr auto wrap = [](platform::ShortByteString s) { return WindowsPath{std::move(s)}; };
}  // namespace detail

#define LOCATOR_FACADE_PATH WindowsPath
#define LOCATOR_FACADE_CHAR WindowsChar
#define LOCATOR_FACADE_UNIT getWindowsChar
#include "System/Locator/detail/facade_rows.hpp"

// The literal constructor `pstr` of the reflection model: as `pstr` of System.OsPath.Posix, with
// strict UTF-16LE and the Windows rules of isValid.
[[nodiscard]] const platform::QuasiQuoter& pstr();

// The literal as a Windows path, a constant: strict UTF-16LE, then the Windows rules of isValid.
// An unencodable character or an invalid path fails the compilation.
template <system_osstring_detail::LiteralText T>
consteval WindowsPath operator""_pstr() {
  if constexpr (!system_osstring_detail::allScalars(T)) {
    static_assert(system_osstring_detail::allScalars(T),
                  "Cannot decode input: pstr: the literal holds a character that UTF-16LE cannot "
                  "encode (a surrogate code point or a code above U+10FFFF)");
    return WindowsPath{};
  } else {
    static_assert(locator::detail::validWindowsLiteral<T>(),
                  "locator not valid: pstr: the literal is no valid Windows path");
    return WindowsPath{platform::ShortByteString::fromStatic(
        system_osstring_detail::Utf16leBytes<T>::bytes.data(),
        system_osstring_detail::Utf16leBytes<T>::bytes.size())};
  }
}

}  // namespace system_ospath_windows

namespace system_osstring_internal_types_hidden {
// `</>` as an operator on WindowsPath values: system_ospath_windows::combine(a, b), found by argument lookup.
[[nodiscard]] inline WindowsString operator/(const WindowsString& a, const WindowsString& b) {
  return system_ospath_windows::combine(a, b);
}
}  // namespace system_osstring_internal_types_hidden
}  // namespace foundry
