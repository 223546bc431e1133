// Text/Spellgap/detail/dp.hpp
//
// Internal part of the dynamic-programming modules (Text.Spellgap.SquareSTUArray and
// Text.Spellgap.STUArray): the character arrays and Int tables as gridstore `STUArray`s with
// their size checks, and the per-field cost readers. Not to be included directly.
#pragma once

#include <algorithm>
#include <string_view>
#include <utility>

#include <platform/bytes/bytearray.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>

#include "Data/Array/Base.hpp"
#include "Text/Spellgap/EditCosts.hpp"

namespace foundry::text_spellgap_detail {

using platform::Char;
using platform::Int;
// An unsigned 128-bit count, for the exact size of a table that overflows an Int.
__extension__ typedef unsigned __int128 U128;

// "Negative range size", with gridstore's call-site record.
[[noreturn]] void negativeRangeSize();
// gridstore's scale failure for 8-byte elements with a count that may exceed an Int.
[[noreturn]] void scaleOverflow8Wide(U128 count);

// A character array with bounds (1, len) of max(len, 0) characters (code 0 at first), filled from
// s up to index len; "safe_scale" with scale 4 above 2^61 - 1 characters.
// The sizes are checked by the callers before anything is allocated (`checkChars`, `checkRow`).
inline void checkChars(Int len) { (void)data_array_base::fLOAT_SCALE(len >= 1 ? len : 0); }
inline void checkRow(Int count) { (void)data_array_base::dOUBLE_SCALE(count); }

template <class S>
data_array_base::STUArray<S, Int, Char> charArray(Int len, std::u32string_view s) {
  Int count = len >= 1 ? len : 0;
  Int bytes = data_array_base::fLOAT_SCALE(count);
  data_array_base::STUArray<S, Int, Char> a(1, len, count, platform::newZeroedByteArray(bytes));
  Int k = std::min<Int>(count, static_cast<Int>(s.size()));
  if (k > 0) std::copy_n(s.data(), k, reinterpret_cast<Char*>(a.contents.data()));
  return a;
}

// A zero-filled Int row of `count` entries with bounds (0, count - 1); "safe_scale" with scale 8
// above 2^60 - 1 entries.
template <class S>
data_array_base::STUArray<S, Int, Int> intRow(Int count) {
  Int bytes = data_array_base::dOUBLE_SCALE(count);
  return data_array_base::STUArray<S, Int, Int>(0, count - 1, count,
                                                platform::newZeroedByteArray(bytes));
}

inline const Char* chars(const auto& a) { return reinterpret_cast<const Char*>(a.contents.data()); }
inline Int* ints(const auto& a) { return reinterpret_cast<Int*>(a.contents.data()); }

// Reads one cost field: forced when first asked, then the constant or the function each time.
template <class A>
class CostReader {
 public:
  explicit CostReader(const platform::Lazy<text_spellgap_editcosts::Costs<A>>& field)
      : field_(&field) {}
  Int operator()(const A& x) {
    if (costs_ == nullptr) costs_ = &field_->force();
    return costs_->isConstant() ? costs_->constant() : (*costs_)(x);
  }
  // True once the field has been forced and is a `ConstantCost`; `constant()` is then its value.
  [[nodiscard]] bool knownConstant() const { return costs_ != nullptr && costs_->isConstant(); }
  [[nodiscard]] Int constant() const { return costs_->constant(); }

 private:
  const platform::Lazy<text_spellgap_editcosts::Costs<A>>* field_;
  const text_spellgap_editcosts::Costs<A>* costs_ = nullptr;
};

// The four readers of one computation.
struct Readers {
  explicit Readers(const text_spellgap_editcosts::EditCosts& e)
      : del(deletionCosts(e)), ins(insertionCosts(e)), sub(substitutionCosts(e)),
        tra(transpositionCosts(e)) {}
  CostReader<Char> del, ins;
  CostReader<text_spellgap_editcosts::CharPair> sub, tra;
};

// The cell rule: deletion from the left L, insertion from above U, substitution from the
// diagonal G (not asked for equal characters); c the first string's character, r the second's.
inline Int cell(Readers& k, Int left, Int up, Int diag, Char c, Char r) {
  Int del = static_cast<Int>(static_cast<platform::Word>(left) +
                             static_cast<platform::Word>(k.del(c)));
  Int ins = static_cast<Int>(static_cast<platform::Word>(up) +
                             static_cast<platform::Word>(k.ins(r)));
  Int best = del > ins ? ins : del;
  Int d = c == r ? diag
                 : static_cast<Int>(static_cast<platform::Word>(diag) +
                                    static_cast<platform::Word>(k.sub({c, r})));
  return best > d ? d : best;
}

// Whether a row may run with the three constants read once: all three fields forced already and
// constant, so that no call or force can be observed in it.
inline bool constantRow(const Readers& k) {
  return k.del.knownConstant() && k.ins.knownConstant() && k.sub.knownConstant();
}

// One row of Levenshtein cells with constant costs: out[i] from out[i - 1], up[i], up[i - 1].
inline void constantCells(Int kd, Int ki, Int ks, const Char* cs, Char r, const Int* up, Int* out,
                          Int m) {
  Int left = out[0];
  for (Int i = 1; i <= m; ++i) {
    Int del = static_cast<Int>(static_cast<platform::Word>(left) + static_cast<platform::Word>(kd));
    Int ins =
        static_cast<Int>(static_cast<platform::Word>(up[i]) + static_cast<platform::Word>(ki));
    Int best = del > ins ? ins : del;
    Int d = cs[i - 1] == r ? up[i - 1]
                           : static_cast<Int>(static_cast<platform::Word>(up[i - 1]) +
                                              static_cast<platform::Word>(ks));
    left = best > d ? d : best;
    out[i] = left;
  }
}

inline Int addWrap(Int a, Int b) {
  return static_cast<Int>(static_cast<platform::Word>(a) + static_cast<platform::Word>(b));
}

// ---- Full matrix ---------------------------------------------------------------------------

// The full-matrix distance; Damerau adds the transposition step. Cell (i, j) is kept at
// j * (m + 1) + i, so that the inner loop over i walks contiguous cells.
template <bool Damerau, class S>
Int squareDistance(const text_spellgap_editcosts::EditCosts& e, Int m, Int n,
                   std::u32string_view a, std::u32string_view b) {
  if (m < 0 || n < 0) negativeRangeSize();
  checkChars(m);
  checkChars(n);
  U128 exact =
      static_cast<U128>(m + 1) * static_cast<U128>(n + 1);
  if (exact > 0x0FFFFFFFFFFFFFFF) {
    if (static_cast<Int>(static_cast<platform::Word>(exact)) < 0 && (exact >> 63) != 0)
      negativeRangeSize();
    scaleOverflow8Wide(exact);
  }
  Int count = static_cast<Int>(exact);
  auto arrA = charArray<S>(m, a);
  auto arrB = charArray<S>(n, b);
  data_array_base::STUArray<S, std::pair<Int, Int>, Int> table(
      {0, 0}, {m, n}, count, platform::newZeroedByteArray(data_array_base::dOUBLE_SCALE(count)));
  const Char* A = chars(arrA);
  const Char* B = chars(arrB);
  Int* D = ints(table);
  Readers k(e);
  for (Int i = 1; i <= m; ++i) D[i] = addWrap(D[i - 1], k.del(A[i - 1]));
  if (n < 1) return D[m];
  const Int w = m + 1;
  Int ins = 0;
  for (Int j = 1; j <= n; ++j) {
    Char bj = B[j - 1];
    ins = addWrap(ins, k.ins(bj));
    Int* row = D + j * w;
    const Int* prev = row - w;
    row[0] = ins;
    if (constantRow(k)) {
      constantCells(k.del.constant(), k.ins.constant(), k.sub.constant(), A, bj, prev, row, m);
      if constexpr (Damerau) {
        // Transpositions where a swap fits, in ascending i, over the finished row; a cell that a
        // swap lowers changes the cells after it, which are then done by the full rule.
        if (j >= 2)
          for (Int i = 2; i <= m; ++i) {
            if (A[i - 1] != B[j - 2] || A[i - 2] != bj) continue;
            Int t = addWrap(prev[i - 2 - w], k.tra({A[i - 1], bj}));
            if (row[i] <= t) continue;
            row[i] = t;
            for (Int q = i + 1; q <= m; ++q) {
              Char aq = A[q - 1];
              Int best = cell(k, row[q - 1], prev[q], prev[q - 1], aq, bj);
              if (aq == B[j - 2] && A[q - 2] == bj) {
                Int u = addWrap(prev[q - 2 - w], k.tra({aq, bj}));
                if (best > u) best = u;
              }
              row[q] = best;
            }
            break;
          }
      }
      continue;
    }
    for (Int i = 1; i <= m; ++i) {
      Char ai = A[i - 1];
      Int best = cell(k, row[i - 1], prev[i], prev[i - 1], ai, bj);
      if constexpr (Damerau) {
        if (i >= 2 && j >= 2 && ai == B[j - 2] && A[i - 2] == bj) {
          Int t = addWrap(prev[i - 2 - w], k.tra({ai, bj}));
          if (best > t) best = t;
        }
      }
      row[i] = best;
    }
  }
  return D[n * w + m];
}

// ---- Row buffers ---------------------------------------------------------------------------

template <class S>
Int rowLevenshtein(const text_spellgap_editcosts::EditCosts& e, Int m, Int n,
                   std::u32string_view s, std::u32string_view t) {
  if (m < 0 || n < 0) negativeRangeSize();
  checkChars(m);
  checkChars(n);
  checkRow(m + 1);
  auto arrS = charArray<S>(m, s);
  auto arrT = charArray<S>(n, t);
  auto bufA = intRow<S>(m + 1);
  auto bufB = intRow<S>(m + 1);
  const Char* cs = chars(arrS);
  const Char* ct = chars(arrT);
  Int* P = ints(bufA);
  Int* Q = ints(bufB);
  Readers k(e);
  for (Int i = 1; i <= m; ++i) P[i] = addWrap(P[i - 1], k.del(cs[i - 1]));
  if (n < 1) return P[m];
  Int ins = 0;
  for (Int j = 1; j <= n; ++j) {
    Char r = ct[j - 1];
    ins = addWrap(ins, k.ins(r));
    Q[0] = ins;
    if (constantRow(k))
      constantCells(k.del.constant(), k.ins.constant(), k.sub.constant(), cs, r, P, Q, m);
    else
      for (Int i = 1; i <= m; ++i) Q[i] = cell(k, Q[i - 1], P[i], P[i - 1], cs[i - 1], r);
    std::swap(P, Q);
  }
  return P[m];
}

template <class S>
Int rowDamerau(const text_spellgap_editcosts::EditCosts& e, Int m, Int n, std::u32string_view s,
               std::u32string_view t) {
  if (m < 0 || n < 0) negativeRangeSize();
  checkChars(m);
  checkChars(n);
  checkRow(m + 1);
  auto arrS = charArray<S>(m, s);
  auto arrT = charArray<S>(n, t);
  auto bufA = intRow<S>(m + 1);
  const Char* cs = chars(arrS);
  const Char* ct = chars(arrT);
  Int* A = ints(bufA);
  Readers k(e);
  for (Int i = 1; i <= m; ++i) A[i] = addWrap(A[i - 1], k.del(cs[i - 1]));
  if (n == 0) return A[m];
  auto bufB = intRow<S>(m + 1);
  auto bufZ = intRow<S>(m + 1);
  Int* B = ints(bufB);
  Char r = ct[0];
  Int ins = addWrap(A[0], k.ins(r));
  B[0] = ins;
  for (Int i = 1; i <= m; ++i) B[i] = cell(k, B[i - 1], A[i], A[i - 1], cs[i - 1], r);
  Char p = r;
  Int* E = A;
  Int* F = B;
  Int* W = ints(bufZ);
  for (Int j = 2; j <= n; ++j) {
    r = ct[j - 1];
    ins = addWrap(ins, k.ins(r));
    W[0] = ins;
    if (m > 0) W[1] = cell(k, W[0], F[1], F[0], cs[0], r);
    for (Int i = 2; i <= m; ++i) {
      Char c = cs[i - 1];
      Int best = cell(k, W[i - 1], F[i], F[i - 1], c, r);
      if (p == c && cs[i - 2] == r) {
        Int tr = addWrap(E[i - 2], k.tra({c, r}));
        if (best > tr) best = tr;
      }
      W[i] = best;
    }
    Int* old = E;
    E = F;
    F = W;
    W = old;
    p = r;
  }
  return F[m];
}

}  // namespace foundry::text_spellgap_detail
