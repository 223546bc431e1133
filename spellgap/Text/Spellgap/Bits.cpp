/*
 * Computes unit-cost edit distances by moving one column of the dynamic-programming table across
 * the text, held as bits that say where a cell is one more or one less than the cell above. Only
 * the bottom cell is kept as a number. The forms without Prime go through withLengths, which makes
 * the side with the smaller length the pattern and picks the kernel; the Prime forms enter a
 * kernel directly, with no swap.
 */
#include "Text/Spellgap/Bits.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/numeric/arith.hpp>

namespace foundry::text_spellgap_bits {

namespace {

using platform::Char;
using platform::Int;
using Word = platform::Word;

[[noreturn]] void negativeExponent() { platform::error(U"Negative exponent"); }
[[noreturn]] void overflow() { throw platform::ArithException(platform::ArithError::Overflow); }

// The match masks of a pattern of at most 64 positions: a flat table for code points below 256,
// a short list for the others (at most 64 distinct characters).
struct WordMasks {
  Word small[256];
  Char bigCode[64];
  Word bigMask[64];
  int bigCount = 0;

  void build(Int m, std::u32string_view pattern) {
    std::memset(small, 0, sizeof small);
    // Positions past the real end of the pattern get no bit and match nothing, though they still
    // count in m. The cap of 64 keeps the shift in range.
    Int k = std::min<Int>({m, Int{64}, static_cast<Int>(pattern.size())});
    for (Int i = 0; i < k; ++i) {
      Char c = pattern[static_cast<size_t>(i)];
      Word bit = Word{1} << i;
      if (c < 256) {
        small[c] |= bit;
        continue;
      }
      int j = 0;
      while (j < bigCount && bigCode[j] != c) ++j;
      if (j == bigCount) {
        bigCode[j] = c;
        bigMask[j] = 0;
        ++bigCount;
      }
      bigMask[j] |= bit;
    }
  }
  Word operator[](Char c) const {
    if (c < 256) return small[c];
    for (int j = 0; j < bigCount; ++j)
      if (bigCode[j] == c) return bigMask[j];
    return 0;
  }
};

template <bool Damerau>
Int wordKernel(Int m, Int n, std::u32string_view pattern, std::u32string_view text) {
  // An empty pattern answers with n before m is examined, so a negative m raises nothing here. The
  // loop below follows the text itself, not n.
  if (pattern.empty()) return n;
  if (m < 0) negativeExponent();
  Word mask = m >= 64 ? ~Word{0} : (Word{1} << m) - 1;
  if (text.empty()) return m;
  if (m - 1 < 0) overflow();
  Word top = Word{1} << ((m - 1) & 63);
  WordMasks masks;
  masks.build(m, pattern);
  // All ones in vp make column 0 climb by one per row, from 0 to m, so dist starts at m.
  Word vp = mask, vn = 0, d0prev = 0, pmprev = 0;
  Int dist = m;
  // With pattern ab and text ba, dist starts at 2, and b sets the top bit of hn, giving 1. Then a
  // sets the top bit of hp, giving 2; under Damerau the swap term fills d0 instead, hp stays clear
  // and the result is 1.
  for (Char c : text) {
    Word pm = masks[c];
    // The addition carries a match up through a run of set vp bits, so d0 marks the cells equal to
    // their upper-left neighbour.
    Word d0 = ((((pm & vp) + vp) & mask) ^ vp) | pm | vn;
    if constexpr (Damerau) {
      // A swap fits where this character matches one row up and the previous one matches here.
      // Both saved words must be read before they are overwritten below.
      d0 |= (((mask ^ d0prev) & pm) << 1) & pmprev;
      d0prev = d0;
      pmprev = pm;
    }
    Word hp = vn | (mask ^ (d0 | vp));
    Word hn = d0 & vp;
    Word x = ((hp << 1) | 1) & mask;
    vn = d0 & x;
    vp = ((hn << 1) & mask) | (mask ^ (d0 | x));
    dist += static_cast<Int>((hp & top) != 0) - static_cast<Int>((hn & top) != 0);
  }
  return dist;
}

// Multi-word vectors: W words, least significant first; the top word masked to the pattern.
template <bool Damerau>
Int wideKernel(Int m, Int n, std::u32string_view pattern, std::u32string_view text) {
  if (pattern.empty()) return n;
  if (m < 0) negativeExponent();
  if (text.empty()) return m;
  if (m - 1 < 0) overflow();
  // For m = 70 this gives 2 words, a lastMask of 63 (six bits) and topBit at bit 5.
  const size_t words = static_cast<size_t>((static_cast<Word>(m) + 63) / 64);
  const Word lastMask = (m % 64) == 0 ? ~Word{0} : (Word{1} << (m % 64)) - 1;
  const Word topBit = Word{1} << ((m - 1) % 64);
  // The table: distinct pattern characters to rows of `words` words.
  std::vector<Word> rows;
  std::vector<int> smallIndex(256, -1);
  std::unordered_map<Char, size_t> bigIndex;
  auto rowOf = [&](Char c) -> size_t {
    if (c < 256) {
      if (smallIndex[c] < 0) {
        smallIndex[c] = static_cast<int>(rows.size() / words);
        rows.resize(rows.size() + words, 0);
      }
      return static_cast<size_t>(smallIndex[c]);
    }
    auto [it, fresh] = bigIndex.try_emplace(c, rows.size() / words);
    if (fresh) rows.resize(rows.size() + words, 0);
    return it->second;
  };
  Int k = std::min<Int>(m, static_cast<Int>(pattern.size()));
  for (Int i = 0; i < k; ++i) {
    size_t r = rowOf(pattern[static_cast<size_t>(i)]);
    rows[r * words + static_cast<size_t>(i / 64)] |= Word{1} << (i % 64);
  }
  // Pointers into rows are taken only once the table is full, since growing it may move its
  // storage; lookup adds nothing, so pmprev stays valid.
  auto lookup = [&](Char c) -> const Word* {
    if (c < 256) return smallIndex[c] < 0 ? nullptr : rows.data() + smallIndex[c] * words;
    auto it = bigIndex.find(c);
    return it == bigIndex.end() ? nullptr : rows.data() + it->second * words;
  };
  std::vector<Word> vp(words, ~Word{0}), vn(words, 0), d0prev(words, 0);
  vp[words - 1] = lastMask;
  const Word* pmprev = nullptr;
  Int dist = m;
  for (Char c : text) {
    const Word* pm = lookup(c);
    // Each carry hands the bit lost from one word to the next higher one. carryHP starts at 1
    // because the row above the pattern grows by one per text character.
    Word carryAdd = 0, carryHP = 1, carryHN = 0, carryTC = 0;
    for (size_t w = 0; w < words; ++w) {
      const Word mk = w + 1 == words ? lastMask : ~Word{0};
      const Word p = pm ? pm[w] : 0;
      const Word v = vp[w];
      const Word x0 = p & v;
      Word s = x0 + v;
      Word c1 = s < x0;
      Word s2 = s + carryAdd;
      carryAdd = c1 | static_cast<Word>(s2 < s);
      Word d0 = (((s2 & mk) ^ v) | p | vn[w]);
      if constexpr (Damerau) {
        Word y = (mk & ~d0prev[w]) & p;
        Word tc = ((y << 1) | carryTC) & (pmprev ? pmprev[w] : 0) & mk;
        carryTC = y >> 63;
        d0 |= tc;
        d0prev[w] = d0;
      }
      Word hp = vn[w] | (mk & ~(d0 | v));
      Word hn = d0 & v;
      Word x = ((hp << 1) | carryHP) & mk;
      carryHP = hp >> 63;
      vn[w] = d0 & x;
      vp[w] = (((hn << 1) | carryHN) & mk) | (mk & ~(d0 | x));
      carryHN = hn >> 63;
      if (w + 1 == words)
        dist += static_cast<Int>((hp & topBit) != 0) - static_cast<Int>((hn & topBit) != 0);
    }
    pmprev = pm;
  }
  return dist;
}

template <bool Damerau>
Int withLengths(Int m, Int n, std::u32string_view a, std::u32string_view b) {
  // Lengths and strings must swap together. Unit costs are symmetric, so the distance is
  // unchanged, and testing n alone then covers both lengths.
  if (m > n) {
    std::swap(m, n);
    std::swap(a, b);
  }
  return n <= 64 ? wordKernel<Damerau>(m, n, a, b) : wideKernel<Damerau>(m, n, a, b);
}

}  // namespace

Int levenshteinDistancePrimeWord(Int m, Int n, std::u32string_view p, std::u32string_view t) {
  return wordKernel<false>(m, n, p, t);
}
Int levenshteinDistancePrimeWide(Int m, Int n, std::u32string_view p, std::u32string_view t) {
  return wideKernel<false>(m, n, p, t);
}
Int restrictedDamerauLevenshteinDistancePrimeWord(Int m, Int n, std::u32string_view p,
                                                  std::u32string_view t) {
  return wordKernel<true>(m, n, p, t);
}
Int restrictedDamerauLevenshteinDistancePrimeWide(Int m, Int n, std::u32string_view p,
                                                  std::u32string_view t) {
  return wideKernel<true>(m, n, p, t);
}

Int levenshteinDistanceWithLengths(Int m, Int n, std::u32string_view a, std::u32string_view b) {
  return withLengths<false>(m, n, a, b);
}
Int restrictedDamerauLevenshteinDistanceWithLengths(Int m, Int n, std::u32string_view a,
                                                    std::u32string_view b) {
  return withLengths<true>(m, n, a, b);
}
// With lengths taken from the strings, m is zero only for an empty pattern, which returns n before
// either failure can arise.
Int levenshteinDistance(std::u32string_view a, std::u32string_view b) {
  return withLengths<false>(static_cast<Int>(a.size()), static_cast<Int>(b.size()), a, b);
}
Int restrictedDamerauLevenshteinDistance(std::u32string_view a, std::u32string_view b) {
  return withLengths<true>(static_cast<Int>(a.size()), static_cast<Int>(b.size()), a, b);
}

}  // namespace foundry::text_spellgap_bits
