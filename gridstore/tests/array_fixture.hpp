// Shared by the gridstore tests: the library's failure texts, index types that misbehave on
// purpose (the misbehaviour travels in their bounds), and byte views of buffers.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include <platform/bytes/bytearray.hpp>
#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/data/ix.hpp>

namespace foundry {
namespace fixture {

using platform::Char;
using platform::Int;
using platform::String;
using platform::Word;
using platform::Word8;
using B = std::pair<Int, Int>;

// The library's failure texts with their call sites, written out.
inline const String negRangeText =
    U"Negative range size\nCallStack (from HasCallStack):\n"
    U"  error, called at Data/Array/Base:99:40 in gridstore:Data.Array.Base";
inline const String bottomText =
    U"MArray: undefined array element\nCallStack (from HasCallStack):\n"
    U"  error, called at Data/Array/Base:823:16 in gridstore:Data.Array.Base";
// "Error in array index" for offset 0 in an array of 0 elements.
inline const String indexText0of0 =
    U"Error in array index; 0 not in range [0..0)\nCallStack (from HasCallStack):\n"
    U"  error, called at Data/Array/Base:107:31 in gridstore:Data.Array.Base";

// An index type whose range size is the `size` of the lower bound: negative or huge sizes reach
// the array operations as they are.
struct Skewed {
  Int n;
  Int size = 0;
  friend auto operator<=>(const Skewed&, const Skewed&) = default;
};
// Bounds of two Skewed indices whose range size is `size`.
inline std::pair<Skewed, Skewed> skewed(Int size) { return {{0, size}, {1, size}}; }

// An index type whose `index` gives the `offset` of the lower bound for every index, without
// failing.
struct Crooked {
  Int n;
  Int offset = 0;
  friend auto operator<=>(const Crooked&, const Crooked&) = default;
};
// Bounds of two Crooked indices whose `index` is always `offset`.
inline std::pair<Crooked, Crooked> crooked(Int offset) { return {{0, offset}, {1, offset}}; }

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
  static Int rangeSize(const std::pair<S, S>& b) { return b.first.size; }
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
  static Int index(const std::pair<C, C>& b, const C&) { return b.first.offset; }
  static Int rangeSize(const std::pair<C, C>& b) { return b.second.n - b.first.n + 1; }
};
}  // namespace foundry
