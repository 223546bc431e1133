// Plain dynamic programmes written from the definitions, the tests' reference for every module:
// the Levenshtein and the restricted Damerau-Levenshtein (optimal string alignment) distance with
// costs given as functions, and random strings with characters in and beyond the BMP.
#pragma once

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

namespace foundry::reference {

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

// Pairs of 65 to 200 characters that make the multi-word vectors carry from one 64-bit word to
// the next: long runs of one character (so that the addition of the match vector carries
// through whole words, also through a word the character does not occur in) against near-copies
// with one edit (a substitution, deletion, insertion, or a swap of two adjacent characters) at
// and around the word boundaries, or with two edits in different words.
inline std::vector<std::pair<String, String>> carryPairs() {
  auto run = [](Char c, size_t n) { return String(n, c); };
  const std::vector<String> bases = {
      run(U'a', 65),
      run(U'a', 128),
      run(U'a', 129),
      run(U'a', 200),
      run(U'a', 64) + run(U'b', 64) + run(U'a', 72),
      run(U'a', 63) + run(U'b', 66) + run(U'a', 40),
      run(U'a', 100) + run(U'\U0001F600', 28) + run(U'a', 60),
  };
  std::vector<std::pair<String, String>> out;
  for (const String& b : bases) {
    for (size_t p : {size_t{0}, size_t{1}, size_t{62}, size_t{63}, size_t{64}, size_t{65},
                     size_t{126}, size_t{127}, size_t{128}, size_t{129}, b.size() - 2,
                     b.size() - 1}) {
      if (p + 1 >= b.size()) continue;
      String sub = b, del = b, insZ = b, insSame = b, swapA = b, swapB = b;
      sub[p] = U'z';
      del.erase(p, 1);
      insZ.insert(p, 1, U'z');
      insSame.insert(p, 1, b[p]);
      swapA[p] = U'x';
      swapA[p + 1] = U'y';
      swapB[p] = U'y';
      swapB[p + 1] = U'x';
      String twice = del;
      twice.insert(std::min(twice.size(), p + 70), 1, U'z');
      for (const String& v : {sub, del, insZ, insSame, twice}) out.emplace_back(b, v);
      out.emplace_back(swapA, swapB);
      out.emplace_back(swapA, b);
    }
  }
  return out;
}

}  // namespace foundry::reference
