// Plain dynamic programmes written from the definitions, the tests' reference for every module:
// the Levenshtein and the restricted Damerau-Levenshtein (optimal string alignment) distance with
// costs given as functions, and random strings with characters in and beyond the BMP.
#pragma once

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <platform/core/base.hpp>

namespace reference {

using platform::Char;
using platform::Int;
using platform::String;

struct Costs {
  std::function<Int(Char)> del = [](Char) { return Int{1}; };
  std::function<Int(Char)> ins = [](Char) { return Int{1}; };
  std::function<Int(Char, Char)> sub = [](Char, Char) { return Int{1}; };
  std::function<Int(Char, Char)> tra = [](Char, Char) { return Int{1}; };
};

inline Int distance(const String& a, const String& b, bool damerau, const Costs& k = {}) {
  size_t m = a.size(), n = b.size();
  std::vector<std::vector<Int>> d(m + 1, std::vector<Int>(n + 1, 0));
  for (size_t i = 1; i <= m; ++i) d[i][0] = d[i - 1][0] + k.del(a[i - 1]);
  for (size_t j = 1; j <= n; ++j) d[0][j] = d[0][j - 1] + k.ins(b[j - 1]);
  for (size_t i = 1; i <= m; ++i)
    for (size_t j = 1; j <= n; ++j) {
      Int best = std::min(d[i - 1][j] + k.del(a[i - 1]), d[i][j - 1] + k.ins(b[j - 1]));
      Int diag = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : k.sub(a[i - 1], b[j - 1]));
      best = std::min(best, diag);
      if (damerau && i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        best = std::min(best, d[i - 2][j - 2] + k.tra(a[i - 1], b[j - 1]));
      d[i][j] = best;
    }
  return d[m][n];
}

// A random string of `len` characters from a small alphabet (so that matches and swaps occur),
// with some characters beyond the BMP when `wide` is set.
inline String randomString(std::mt19937_64& g, size_t len, bool wide) {
  static const Char narrow[] = {U'a', U'b', U'c', U'd'};
  static const Char far[] = {U'a', U'\U0001F600', U'\u00e9', U'\U00010348', U'b'};
  String s;
  for (size_t i = 0; i < len; ++i)
    s.push_back(wide ? far[g() % 5] : narrow[g() % 4]);
  return s;
}

}  // namespace reference
