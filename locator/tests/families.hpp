// The four rule families as the tests see them: each turns a path written unit by unit (one
// char32_t per unit, '\\' for 0x5C) into its string type and back, and names its rule body. Test
// bodies run over a list of families with `each`, one trace per family.
//
//   each<PosixFamilies>([]<class F>() { EXPECT_EQ(F::text(F::R::normalise(F::make(U"a//b"))), U"a/b"); });
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "System/Locator/Posix.hpp"
#include "System/Locator/Windows.hpp"
#include "System/OsPath/Posix/Internal.hpp"
#include "System/OsPath/Windows/Internal.hpp"

namespace foundry::fixture {

using U32 = std::u32string;

struct CharPosix {
  static constexpr const char* name = "System.Locator.Posix";
  static constexpr bool windows = false, compact = false;
  using R = system_locator_posix::detail::R;
  using Str = platform::String;
  static Str make(std::u32string_view s) { return Str(s); }
  static U32 text(const Str& s) { return s; }
};

struct CharWindows {
  static constexpr const char* name = "System.Locator.Windows";
  static constexpr bool windows = true, compact = false;
  using R = system_locator_windows::detail::R;
  using Str = platform::String;
  static Str make(std::u32string_view s) { return Str(s); }
  static U32 text(const Str& s) { return s; }
};

struct BytePosix {
  static constexpr const char* name = "System.OsPath.Posix.Internal";
  static constexpr bool windows = false, compact = true;
  using R = system_ospath_posix_internal::detail::R;
  using Str = platform::ShortByteString;
  // Units above 0xFF cannot be bytes: the caller keeps to bytes.
  static Str make(std::u32string_view s) {
    std::vector<platform::Word8> b;
    for (char32_t c : s) b.push_back(static_cast<platform::Word8>(c));
    return Str(b.data(), b.size());
  }
  static U32 text(const Str& s) {
    U32 r;
    for (std::size_t i = 0; i < s.size(); ++i) r.push_back(s[i]);
    return r;
  }
};

struct Word16Windows {
  static constexpr const char* name = "System.OsPath.Windows.Internal";
  static constexpr bool windows = true, compact = true;
  using R = system_ospath_windows_internal::detail::R;
  using Str = platform::ShortByteString;
  static Str make(std::u32string_view s) {
    std::vector<platform::Word8> b;
    for (char32_t c : s) {
      b.push_back(static_cast<platform::Word8>(c & 0xFF));
      b.push_back(static_cast<platform::Word8>((c >> 8) & 0xFF));
    }
    return Str(b.data(), b.size());
  }
  // A string of n bytes (odd counts included), each 'a'.
  static Str raw(std::size_t n) {
    std::vector<platform::Word8> b(n, 0x61);
    return Str(b.data(), n);
  }
  static U32 text(const Str& s) {
    U32 r;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) r.push_back(s[i] | (s[i + 1] << 8));
    if (s.size() % 2 != 0) r.push_back(0xFFFFFFFF);  // marks an odd tail
    return r;
  }
};

template <class... Fs>
struct Families {
  template <class Body>
  static void each(Body body) {
    (..., [&] {
      SCOPED_TRACE(Fs::name);
      body.template operator()<Fs>();
    }());
  }
};

using PosixFamilies = Families<CharPosix, BytePosix>;
using WindowsFamilies = Families<CharWindows, Word16Windows>;
using AllFamilies = Families<CharPosix, BytePosix, CharWindows, Word16Windows>;

template <class Fs, class Body>
void each(Body body) {
  Fs::each(body);
}

// Family helpers: results back as text.
template <class F>
U32 t(const typename F::Str& s) {
  return F::text(s);
}
template <class F>
std::pair<U32, U32> t(const std::pair<typename F::Str, typename F::Str>& p) {
  return {F::text(p.first), F::text(p.second)};
}
template <class F>
std::vector<U32> t(const std::vector<typename F::Str>& xs) {
  std::vector<U32> r;
  for (const auto& x : xs) r.push_back(F::text(x));
  return r;
}

template <class F>
std::optional<U32> t(const std::optional<typename F::Str>& x) {
  if (!x) return std::nullopt;
  return F::text(*x);
}

// Readable failure output for unit strings.
inline std::string show(const U32& s) {
  std::string r = "\"";
  for (char32_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      r += static_cast<char>(c);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\x%X", static_cast<unsigned>(c));
      r += buf;
    }
  }
  return r + "\"";
}
inline std::string show(const char32_t* s) { return show(U32(s)); }
inline std::string show(const std::pair<U32, U32>& p) {
  return "(" + show(p.first) + ", " + show(p.second) + ")";
}
inline std::string show(const std::vector<U32>& xs) {
  std::string r = "[";
  for (std::size_t i = 0; i < xs.size(); ++i) r += (i ? ", " : "") + show(xs[i]);
  return r + "]";
}
inline std::string show(const std::optional<U32>& x) { return x ? "Just " + show(*x) : "Nothing"; }

}  // namespace foundry::fixture

// Compares two unit strings (or pairs or lists of them) by their display.
#define EXPECT_UNITS(a, ...) EXPECT_EQ(::foundry::fixture::show(a), ::foundry::fixture::show(__VA_ARGS__))
