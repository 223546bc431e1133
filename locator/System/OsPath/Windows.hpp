// System.OsPath.Windows
//
// Windows paths: `WindowsPath` (a `WindowsString` of 16-bit units) with every path rule,
// forwarded to System.OsPath.Windows.Internal; the facade only wraps and unwraps. A path of odd
// byte length fails where the rule reads its units ("Uneven number of bytes: ..."). The `_pstr`
// literal encodes in strict UTF-16LE and checks the Windows rules when compiled.
//
//   namespace wp = system_ospath_windows;
//   using wp::operator""_pstr;
//   wp::splitDrive(U"c:\\dir\\f"_pstr);             // {"c:\\", "dir\\f"}
//   wp::equalLocator(U"D:\\X"_pstr, U"d:/x/"_pstr);  // true
//   U"c:\\nul.txt"_pstr;                            // does not compile: a reserved name
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "System/Locator/detail/facade.hpp"
#include "System/Locator/detail/literals.hpp"
#include "System/OsPath/Windows/Internal.hpp"
#include "System/OsString/Internal/Types.hpp"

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

// Separators and search paths.
// Whether c is a path separator ('/'; under Windows rules also '\\').
[[nodiscard]] inline bool isPathSeparator(WindowsChar c) {
  return detail::R::isPathSeparator(c.getWindowsChar);
}

// Whether c is searchPathSeparator.
[[nodiscard]] inline bool isSearchPathSeparator(WindowsChar c) {
  return detail::R::isSearchPathSeparator(c.getWindowsChar);
}

// Whether c is '.'.
[[nodiscard]] inline bool isExtSeparator(WindowsChar c) {
  return detail::R::isExtSeparator(c.getWindowsChar);
}

// The entries of a search-path string, in order (see the module comment for empty entries).
[[nodiscard]] inline std::vector<WindowsPath> splitSearchPath(const WindowsPath& s) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitSearchPath(detail::unwrap(s)));
}

// Drives, absolute paths and trailing separators.
// (drive, rest); drive followed by rest is x.
[[nodiscard]] inline std::pair<WindowsPath, WindowsPath> splitDrive(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitDrive(detail::unwrap(x)));
}

// a and b joined, a separator put between them unless a is empty, b is empty or a ends in one.
[[nodiscard]] inline WindowsPath joinDrive(const WindowsPath& a, const WindowsPath& b) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::joinDrive(detail::unwrap(a), detail::unwrap(b)));
}
[[nodiscard]] inline WindowsPath takeDrive(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeDrive(detail::unwrap(x)));
}
[[nodiscard]] inline bool hasDrive(const WindowsPath& x) {
  return detail::R::hasDrive(detail::unwrap(x));
}
[[nodiscard]] inline WindowsPath dropDrive(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropDrive(detail::unwrap(x)));
}

// Whether x is a drive and nothing else (false for the empty path).
[[nodiscard]] inline bool isDrive(const WindowsPath& x) {
  return detail::R::isDrive(detail::unwrap(x));
}

// Whether x has no drive, or only a letter drive without a separator.
[[nodiscard]] inline bool isRelative(const WindowsPath& x) {
  return detail::R::isRelative(detail::unwrap(x));
}
[[nodiscard]] inline bool isAbsolute(const WindowsPath& x) {
  return detail::R::isAbsolute(detail::unwrap(x));
}
[[nodiscard]] inline bool hasTrailingPathSeparator(const WindowsPath& x) {
  return detail::R::hasTrailingPathSeparator(detail::unwrap(x));
}
[[nodiscard]] inline WindowsPath addTrailingPathSeparator(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::addTrailingPathSeparator(detail::unwrap(x)));
}

// x without its trailing separators; a drive alone keeps them.
[[nodiscard]] inline WindowsPath dropTrailingPathSeparator(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::dropTrailingPathSeparator(detail::unwrap(x)));
}

// Combining and splitting.
// b when it is rooted or has a drive, else joinDrive(a, b); also `a / b`.
[[nodiscard]] inline WindowsPath combine(const WindowsPath& a, const WindowsPath& b) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::combine(detail::unwrap(a), detail::unwrap(b)));
}

// The drive, then each name with the separators that follow it; they concatenate to x.
[[nodiscard]] inline std::vector<WindowsPath> splitPath(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitPath(detail::unwrap(x)));
}

// splitPath's components without their trailing separators (a drive keeps its own).
[[nodiscard]] inline std::vector<WindowsPath> splitDirectories(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitDirectories(detail::unwrap(x)));
}

// File names and directories.
// (directory part, file name); "./" stands for an empty directory part.
[[nodiscard]] inline std::pair<WindowsPath, WindowsPath> splitFileName(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitFileName(detail::unwrap(x)));
}
[[nodiscard]] inline WindowsPath takeFileName(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeFileName(detail::unwrap(x)));
}
[[nodiscard]] inline WindowsPath replaceFileName(const WindowsPath& x, const WindowsPath& name) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceFileName(detail::unwrap(x), detail::unwrap(name)));
}
[[nodiscard]] inline WindowsPath dropFileName(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropFileName(detail::unwrap(x)));
}

// The directory part without trailing separators; "." when there is none.
[[nodiscard]] inline WindowsPath takeDirectory(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeDirectory(detail::unwrap(x)));
}

// dir joined with the file name of x.
[[nodiscard]] inline WindowsPath replaceDirectory(const WindowsPath& x, const WindowsPath& dir) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceDirectory(detail::unwrap(x), detail::unwrap(dir)));
}

// Extensions and base names; extension arguments are taken with or without their dot.
// (x without its last extension, the last extension from its '.').
[[nodiscard]] inline std::pair<WindowsPath, WindowsPath> splitExtension(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitExtension(detail::unwrap(x)));
}
[[nodiscard]] inline WindowsPath takeExtension(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeExtension(detail::unwrap(x)));
}

// `-<.>`: the last extension replaced (an empty ext removes it).
[[nodiscard]] inline WindowsPath replaceExtension(const WindowsPath& x, const WindowsPath& ext) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceExtension(detail::unwrap(x), detail::unwrap(ext)));
}
[[nodiscard]] inline WindowsPath dropExtension(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropExtension(detail::unwrap(x)));
}

// `<.>`: ext added after a '.' (x itself when ext is empty).
[[nodiscard]] inline WindowsPath addExtension(const WindowsPath& x, const WindowsPath& ext) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::addExtension(detail::unwrap(x), detail::unwrap(ext)));
}

// Whether the file name contains a '.'.
[[nodiscard]] inline bool hasExtension(const WindowsPath& x) {
  return detail::R::hasExtension(detail::unwrap(x));
}

// (x without its extensions, every extension from the file name's first '.').
[[nodiscard]] inline std::pair<WindowsPath, WindowsPath> splitExtensions(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline WindowsPath dropExtensions(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline WindowsPath takeExtensions(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline WindowsPath replaceExtensions(const WindowsPath& x, const WindowsPath& ext) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceExtensions(detail::unwrap(x), detail::unwrap(ext)));
}

// Whether ext ("." when empty) ends takeExtensions(x).
[[nodiscard]] inline bool isExtensionOf(const WindowsPath& ext, const WindowsPath& x) {
  return detail::R::isExtensionOf(detail::unwrap(ext), detail::unwrap(x));
}

// x without the suffix ext (a plain suffix test); x itself for an empty ext; nothing when x does not end in it.
[[nodiscard]] inline std::optional<WindowsPath> stripExtension(const WindowsPath& ext,
                                                               const WindowsPath& x) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::stripExtension(detail::unwrap(ext), detail::unwrap(x)));
}

// The file name without its last extension.
[[nodiscard]] inline WindowsPath takeBaseName(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeBaseName(detail::unwrap(x)));
}

// The file name's base replaced, its last extension kept.
[[nodiscard]] inline WindowsPath replaceBaseName(const WindowsPath& x, const WindowsPath& base) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceBaseName(detail::unwrap(x), detail::unwrap(base)));
}

// Normalising, comparing and relative paths.
// One separator per run, no "." components, ".." kept; never empty.
[[nodiscard]] inline WindowsPath normalise(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::normalise(detail::unwrap(x)));
}

// Whether a and b are equal once normalised and stripped of trailing separators.
[[nodiscard]] inline bool equalLocator(const WindowsPath& a, const WindowsPath& b) {
  return detail::R::equalLocator(detail::unwrap(a), detail::unwrap(b));
}

// path relative to root when it lies under root ("." when they are equal), else path.
[[nodiscard]] inline WindowsPath makeRelative(const WindowsPath& root, const WindowsPath& path) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::makeRelative(detail::unwrap(root), detail::unwrap(path)));
}

// Validity.
// Whether x can name a file under these rules.
[[nodiscard]] inline bool isValid(const WindowsPath& x) {
  return detail::R::isValid(detail::unwrap(x));
}

// x repaired so that isValid holds (the empty path becomes "_").
[[nodiscard]] inline WindowsPath makeValid(const WindowsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::makeValid(detail::unwrap(x)));
}

// The right fold of combine over parts (the empty list gives the empty path).
[[nodiscard]] inline WindowsPath joinPath(const std::vector<WindowsPath>& parts) {
  std::vector<platform::ShortByteString> raw;
  raw.reserve(parts.size());
  for (const auto& p : parts) raw.push_back(detail::unwrap(p));
  return detail::wrap(detail::R::joinPath(raw));
}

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
