// Shared by the gridstore tests: the library's failure texts, index types that misbehave on
// purpose, and byte views of buffers.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include <platform/bytes/bytearray.hpp>
#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/data/ix.hpp>

namespace fixture {

using platform::Int;
using platform::String;
using platform::Word8;
using B = std::pair<Int, Int>;

inline String site(const char32_t* where) {
  return String(U"\nCallStack (from HasCallStack):\n  error, called at Data/Array/Base:") + where +
         U" in gridstore:Data.Array.Base";
}
inline String negRangeText() { return U"Negative range size" + site(U"99:40"); }
inline String bottomText() { return U"MArray: undefined array element" + site(U"823:16"); }
inline String indexText(Int k, Int n) {
  String s = U"Error in array index; ";
  platform::showDecimal(k, s);
  s += U" not in range [0..";
  platform::showDecimal(n, s);
  s += U")";
  return s + site(U"107:31");
}
inline String overflowText(Int scale, Int n) {
  String s = U"Data.Array.Base.safe_scale: Overflow; scale: ";
  platform::showDecimal(scale, s);
  s += U", n: ";
  platform::showDecimal(n, s);
  return s + site(U"1418:20");
}

// An index type whose range size is whatever `Skewed::size` says: negative or huge sizes reach
// the array operations as they are.
struct Skewed {
  Int n;
  static inline Int size = -1;
  friend auto operator<=>(const Skewed&, const Skewed&) = default;
};

// An index type whose `index` gives `Crooked::offset` for every index, without failing.
struct Crooked {
  Int n;
  static inline Int offset = -3;
  friend auto operator<=>(const Crooked&, const Crooked&) = default;
};

template <class Buf>
std::vector<Word8> bytesOf(const Buf& b) {
  return std::vector<Word8>(b.data(), b.data() + b.size());
}

}  // namespace fixture

template <>
struct platform::Ix<fixture::Skewed> {
  using S = fixture::Skewed;
  static std::vector<S> range(const std::pair<S, S>& b) {
    std::vector<S> out;
    for (Int i = b.first.n; i <= b.second.n; ++i) out.push_back({i});
    return out;
  }
  static bool inRange(const std::pair<S, S>& b, const S& i) {
    return b.first.n <= i.n && i.n <= b.second.n;
  }
  static Int unsafeIndex(const std::pair<S, S>& b, const S& i) { return i.n - b.first.n; }
  static Int rangeSize(const std::pair<S, S>&) { return S::size; }
};

template <>
struct platform::Show<fixture::Crooked> {
  static void showsPrec(int d, const fixture::Crooked& c, String& out) {
    platform::showsPrec(d, c.n, out);
  }
};

template <>
struct platform::Ix<fixture::Crooked> {
  using C = fixture::Crooked;
  static std::vector<C> range(const std::pair<C, C>& b) {
    std::vector<C> out;
    for (Int i = b.first.n; i <= b.second.n; ++i) out.push_back({i});
    return out;
  }
  static bool inRange(const std::pair<C, C>&, const C&) { return true; }
  static Int index(const std::pair<C, C>&, const C&) { return C::offset; }
  static Int rangeSize(const std::pair<C, C>& b) { return b.second.n - b.first.n + 1; }
};
