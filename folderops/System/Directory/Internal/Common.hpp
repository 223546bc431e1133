// System.Directory.Internal.Common
//
// What every directory operation shares: the value types it passes around (`FileType`,
// `Permissions`, `XdgDirectory`, `XdgDirectoryList`), the helpers that shape the I/O errors it
// raises and run its clean-up steps, the byte copy between handles, and the lexical path
// simplification (`simplifyPosix`, `simplifyWindows` and their building blocks).
//
//   #include "System/OsPath.hpp"
//   namespace c = foundry::system_directory_internal_common;
//   namespace platform = foundry::platform;
//   using foundry::system_ospath::operator""_osp;
//   platform::show(c::Permissions{true, false, false, true});
//       // "Permissions {readable = True, writable = False, executable = False, searchable = True}"
//   c::fileTypeIsLink(c::DirectoryLink);                   // true
//   c::simplifyPosix(U"a//./b/../"_osp);                    // "a/b/../"
//   c::simplifyWindows(U"a//./b/../"_osp);                  // "a/"
//   c::ioeAddLocation(e, U"copyData");                      // location "copyData:openFdAt"
//
// Declarations: the value types and their interfaces; the error helpers (`ioeAddLocation`,
// `ioeSetOsPath`, `specializeErrorString`, `tryIOErrorType`, `ignoreIOExceptions`,
// `sequenceWithIOErrors_`, `rightOrError`, `so`, `os`, `andM`); the handle helpers
// (`withBinaryHandle`, `copyHandleData`); simplification.
//
// The helpers that catch recognise only the platform's I/O error record (`platform::IOException`);
// every other exception passes through them untouched. Everything here may run on any number of
// threads at once; the values are immutable.
#pragma once

#include <compare>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/system/handle.hpp>
#include <platform/system/thread.hpp>

#include "System/OsString/Internal/Types.hpp"

namespace foundry {
namespace platform {
template <class T>
struct Read;
template <class A>
class ReadPrec;
template <class T>
struct Enum;
template <class T>
struct Bounded;
template <class T>
class Enumeration;
}  // namespace platform

namespace system_directory_internal_common {

using OsPath = system_osstring_internal_types::OsString;
using OsString = system_osstring_internal_types::OsString;

// ---- Value types -----------------------------------------------------------------------------

// The kind of a file-system entry: anything that is neither a directory nor a link; a symbolic
// link; a directory; a link classified as a link to a directory (never produced on this
// platform). Ordered as declared; shown, read and enumerated by the constructor names.
enum class FileType { File, SymbolicLink, Directory, DirectoryLink };
using enum FileType;

// The per-user base directories for data, configuration, cache and state files.
enum class XdgDirectory { XdgData, XdgConfig, XdgCache, XdgState };
using enum XdgDirectory;

// The system-wide search lists of data and configuration directories.
enum class XdgDirectoryList { XdgDataDirs, XdgConfigDirs };
using enum XdgDirectoryList;

// What the caller may do with an entry: read it, write it, execute it (a non-directory), search
// it (a directory). Built from the four booleans in field order; equality and order field by
// field, false before true. Shown and read in record syntax:
// "Permissions {readable = True, writable = False, executable = False, searchable = True}".
struct Permissions {
  bool readable = false;
  bool writable = false;
  bool executable = false;
  bool searchable = false;
  friend constexpr bool operator==(const Permissions&, const Permissions&) = default;
  friend constexpr std::strong_ordering operator<=>(const Permissions&, const Permissions&) = default;
};

// The fields as functions.
[[nodiscard]] constexpr bool readable(const Permissions& p) noexcept { return p.readable; }
[[nodiscard]] constexpr bool writable(const Permissions& p) noexcept { return p.writable; }
[[nodiscard]] constexpr bool executable(const Permissions& p) noexcept { return p.executable; }
[[nodiscard]] constexpr bool searchable(const Permissions& p) noexcept { return p.searchable; }

// True for `Directory` and `DirectoryLink`.
[[nodiscard]] constexpr bool fileTypeIsDirectory(FileType t) noexcept {
  return t == Directory || t == DirectoryLink;
}
// True for `SymbolicLink` and `DirectoryLink`.
[[nodiscard]] constexpr bool fileTypeIsLink(FileType t) noexcept {
  return t == SymbolicLink || t == DirectoryLink;
}

// ---- Error helpers ---------------------------------------------------------------------------

// The error with `name` put in front of its location: `name` alone when the location is empty,
// else name ":" location. Every other field is kept.
[[nodiscard]] platform::IOException ioeAddLocation(const platform::IOException& e,
                                                   std::u32string_view name);

// The error with its file name set to the path decoded for display (UTF-8, U+FFFD for each byte
// that does not decode; never fails).
[[nodiscard]] platform::IOException ioeSetOsPath(const platform::IOException& e, const OsPath& path);

// The characters of a path as errors show them: `ioeSetOsPath`'s decoding.
[[nodiscard]] platform::String displayPath(const OsPath& path);

// Runs action(); an I/O error leaving it for which pred(e) holds is raised with its description
// replaced by s, any other exception unchanged.
template <class P, class A>
decltype(auto) specializeErrorString(const platform::String& s, P&& pred, A&& action);

// Runs action(): its result on the right; an I/O error for which pred(e) holds on the left; any
// other I/O error, and every other exception, raised unchanged. A void action gives `Unit`.
template <class P, class A>
auto tryIOErrorType(P&& pred, A&& action);

// Runs action() and drops its result; an I/O error of any kind ends it normally.
template <class A>
void ignoreIOExceptions(A&& action);

// Runs every action of the range in order, each whatever the ones before did, then raises the
// first I/O error met, if any. Another exception leaves at once; the actions after it do not run.
template <class Range>
void sequenceWithIOErrors_(Range&& actions);

// The right value; a left exception x raises ErrorCall with x's display text, called at
// System/Directory/Internal/Common:110:26.
template <class E, class R>
[[nodiscard]] R rightOrError(const platform::Either<E, R>& v);

// The characters of a native string decoded as strict UTF-8. Failure: the ErrorCall of
// `rightOrError` with the conversion failure's text ("Cannot decode byte '\xff': ...").
[[nodiscard]] platform::String so(const OsString& s);
// The native string of the characters in strict UTF-8; failures as for `so`.
[[nodiscard]] OsString os(std::u32string_view s);

// a() && b(), b run only when a() is true.
template <class A, class B>
[[nodiscard]] bool andM(A&& a, B&& b) {
  if (!std::forward<A>(a)()) return false;
  return std::forward<B>(b)();
}

// ---- Handles ---------------------------------------------------------------------------------

// Opens a handle with open(), puts it in binary mode, runs body(handle) and closes the handle on
// every exit; the opening and the closing run masked, the body in the caller's masking state.
// When the body raises, the handle is closed and the body's exception goes on (a failing close
// then raises its own error instead).
template <class O, class B>
decltype(auto) withBinaryHandle(O&& open, B&& body);

// The size of `copyHandleData`'s buffer and of each of its reads: 131072 bytes.
inline constexpr platform::Int copyHandleData_bufferSize = 131072;

// Copies every remaining byte of `from` to `to` through one 131072-byte buffer: reads of up to
// 131072 bytes until a read gives none, each chunk written whole. Neither handle is closed,
// flushed or moved. Failure: the read's or write's I/O error with "copyData" in front of its
// location.
void copyHandleData(const platform::Handle& from, const platform::Handle& to);

// ---- Simplification --------------------------------------------------------------------------
// Pure, total and lexical: no file is looked at. Paths are cut and built with the POSIX byte
// rules (System.OsPath), whose only separator is '/'.

// "." for the empty path, otherwise the path itself.
[[nodiscard]] OsPath emptyToCurDir(const OsPath& path);
// The path with its trailing run of separators replaced by one '/' ("a//" is "a/", "///" is "/").
[[nodiscard]] OsPath normaliseTrailingSep(const OsPath& path);
// The path with every separator written as '/': the same bytes under the native rules.
[[nodiscard]] OsPath normalisePathSeps(const OsPath& path);
// The components without "." and with each ".." cancelled against the ordinary component before
// it; a ".." with nothing to cancel stays, so every surviving ".." leads. Linear in the count.
[[nodiscard]] std::vector<OsPath> expandDots(const std::vector<OsPath>& components);
// The empty path for the empty path, else `normalise` of it: separators collapsed, "."
// components gone, a trailing separator kept (a final "/." becomes "/"), ".." kept.
[[nodiscard]] OsPath simplifyPosix(const OsPath& path);
// The drive-aware simplification that resolves "..": "a/../b" is "b", "/../a" is "/a", a relative
// path that cancels out is "." (or "./" when it ended with a separator). See DESIGN.md for where
// it and `simplifyPosix` differ from python's normpath.
[[nodiscard]] OsPath simplifyWindows(const OsPath& path);

// ---- Implementation details ------------------------------------------------------------------

namespace detail {
// The I/O error kinds the operations test for.
[[nodiscard]] inline bool isDoesNotExistError(const platform::IOException& e) noexcept {
  return e.ioe_type() == platform::IOErrorType::NoSuchThing;
}
[[nodiscard]] inline bool isAlreadyExistsError(const platform::IOException& e) noexcept {
  return e.ioe_type() == platform::IOErrorType::AlreadyExists;
}
[[nodiscard]] inline bool isPermissionError(const platform::IOException& e) noexcept {
  return e.ioe_type() == platform::IOErrorType::PermissionDenied;
}

// Runs action(); an I/O error leaving it is raised as f(e) instead.
template <class F, class A>
decltype(auto) modifyIOError(F&& f, A&& action) {
  try {
    return std::forward<A>(action)();
  } catch (const platform::IOException& e) {
    throw f(e);
  }
}
// The wrapping of a public operation: `name` in front of the location of every I/O error of
// the action.
template <class A>
decltype(auto) located(std::u32string_view name, A&& action) {
  try {
    return std::forward<A>(action)();
  } catch (const platform::IOException& e) {
    throw ioeAddLocation(e, name);
  }
}
// The same, also naming the path as the error's file name.
template <class A>
decltype(auto) locatedAt(std::u32string_view name, const OsPath& path, A&& action) {
  try {
    return std::forward<A>(action)();
  } catch (const platform::IOException& e) {
    throw ioeSetOsPath(ioeAddLocation(e, name), path);
  }
}

[[noreturn]] void rightOrErrorFailed(const platform::String& text);

// Runs body(), then release() on every exit, and yields body's result. When body raises, release
// runs and the exception goes on; a failure of release raises instead.
template <class B, class F>
decltype(auto) thenRelease(B&& body, F&& release) {
  using R = decltype(body());
  if constexpr (std::is_void_v<R>) {
    try {
      body();
    } catch (...) {
      release();
      throw;
    }
    release();
  } else {
    R r = [&]() -> R {
      try {
        return body();
      } catch (...) {
        release();
        throw;
      }
    }();
    release();
    return r;
  }
}
[[nodiscard]] platform::IOException withDescription(const platform::IOException& e,
                                                    const platform::String& s);
}  // namespace detail

template <class P, class A>
decltype(auto) specializeErrorString(const platform::String& s, P&& pred, A&& action) {
  try {
    return std::forward<A>(action)();
  } catch (const platform::IOException& e) {
    if (pred(e)) throw detail::withDescription(e, s);
    throw;
  }
}

template <class P, class A>
auto tryIOErrorType(P&& pred, A&& action) {
  using R0 = decltype(std::forward<A>(action)());
  using R = std::conditional_t<std::is_void_v<R0>, platform::Unit, std::decay_t<R0>>;
  using E = platform::Either<platform::IOException, R>;
  try {
    if constexpr (std::is_void_v<R0>) {
      std::forward<A>(action)();
      return E::right(platform::Unit{});
    } else {
      return E::right(std::forward<A>(action)());
    }
  } catch (const platform::IOException& e) {
    if (!pred(e)) throw;
    return E::left(e);
  }
}

template <class A>
void ignoreIOExceptions(A&& action) {
  try {
    static_cast<void>(std::forward<A>(action)());
  } catch (const platform::IOException&) {
  }
}

template <class Range>
void sequenceWithIOErrors_(Range&& actions) {
  std::optional<platform::IOException> first;
  for (auto&& a : actions) {
    try {
      a();
    } catch (const platform::IOException& e) {
      if (!first) first.emplace(e);
    }
  }
  if (first) throw *first;
}

template <class E, class R>
R rightOrError(const platform::Either<E, R>& v) {
  if (v.isLeft()) detail::rightOrErrorFailed(v.fromLeft().displayException());
  return v.fromRight();
}

template <class O, class B>
decltype(auto) withBinaryHandle(O&& open, B&& body) {
  return platform::mask([&](platform::Restore restore) -> decltype(auto) {
    platform::Handle h = std::forward<O>(open)();
    platform::hSetBinaryMode(h, true);
    return detail::thenRelease(
        [&]() -> decltype(auto) {
          return restore([&]() -> decltype(auto) { return std::forward<B>(body)(h); });
        },
        [&] { platform::hClose(h); });
  });
}

}  // namespace system_directory_internal_common

// ---- Interfaces of the value types -----------------------------------------------------------

namespace platform {

template <>
struct Show<system_directory_internal_common::FileType> {
  static void showsPrec(int d, system_directory_internal_common::FileType t, String& out);
};
template <>
struct Show<system_directory_internal_common::XdgDirectory> {
  static void showsPrec(int d, system_directory_internal_common::XdgDirectory t, String& out);
};
template <>
struct Show<system_directory_internal_common::XdgDirectoryList> {
  static void showsPrec(int d, system_directory_internal_common::XdgDirectoryList t, String& out);
};
template <>
struct Show<system_directory_internal_common::Permissions> {
  static void showsPrec(int d, const system_directory_internal_common::Permissions& p, String& out);
};

// The parsers (include <platform/core/read.hpp> to run them).
template <>
struct Read<system_directory_internal_common::FileType> {
  static ReadPrec<system_directory_internal_common::FileType> readPrec();
};
template <>
struct Read<system_directory_internal_common::XdgDirectory> {
  static ReadPrec<system_directory_internal_common::XdgDirectory> readPrec();
};
template <>
struct Read<system_directory_internal_common::XdgDirectoryList> {
  static ReadPrec<system_directory_internal_common::XdgDirectoryList> readPrec();
};
template <>
struct Read<system_directory_internal_common::Permissions> {
  static ReadPrec<system_directory_internal_common::Permissions> readPrec();
};

// The enumerations (include <platform/numeric/classes.hpp> for the front doors). `succ` of the
// last, `pred` of the first and `toEnum` out of range raise ErrorCall
// ("succ{FileType}: tried to take `succ' of last tag in enumeration",
// "toEnum{FileType}: tag (-1) is outside of enumeration's range (0,3)").
#define FOLDEROPS_ENUM(T)                                    \
  template <>                                                \
  struct Enum<T> {                                           \
    static T succ(T x);                                      \
    static T pred(T x);                                      \
    static T toEnum(Int n);                                  \
    static Int fromEnum(T x) { return static_cast<Int>(x); } \
    static Enumeration<T> enumFrom(T x);                     \
    static Enumeration<T> enumFromThen(T x, T y);            \
    static Enumeration<T> enumFromTo(T x, T y);              \
    static Enumeration<T> enumFromThenTo(T x, T y, T z);     \
  };
FOLDEROPS_ENUM(system_directory_internal_common::FileType)
FOLDEROPS_ENUM(system_directory_internal_common::XdgDirectory)
FOLDEROPS_ENUM(system_directory_internal_common::XdgDirectoryList)
#undef FOLDEROPS_ENUM

template <>
struct Bounded<system_directory_internal_common::FileType> {
  static constexpr auto minBound() { return system_directory_internal_common::File; }
  static constexpr auto maxBound() { return system_directory_internal_common::DirectoryLink; }
};
template <>
struct Bounded<system_directory_internal_common::XdgDirectory> {
  static constexpr auto minBound() { return system_directory_internal_common::XdgData; }
  static constexpr auto maxBound() { return system_directory_internal_common::XdgState; }
};
template <>
struct Bounded<system_directory_internal_common::XdgDirectoryList> {
  static constexpr auto minBound() { return system_directory_internal_common::XdgDataDirs; }
  static constexpr auto maxBound() { return system_directory_internal_common::XdgConfigDirs; }
};

}  // namespace platform
}  // namespace foundry
