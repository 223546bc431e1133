// Bytes -> two strings (with characters beyond the BMP) and a cost record. Every path agrees at
// unit costs (front door, bit-parallel word and wide kernels, matrix, row buffers); the matrix
// and the row buffers agree at any constant costs; the forms with lengths stay in bounds (ASan)
// with lengths that do not match the strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include <platform/core/exception.hpp>

#include "Text/Spellgap.hpp"
#include "Text/Spellgap/Bits.hpp"
#include "Text/Spellgap/STUArray.hpp"
#include "Text/Spellgap/SquareSTUArray.hpp"

namespace foundry {
namespace {

using platform::Int;
using namespace text_spellgap_editcosts;

std::u32string takeString(FuzzedDataProvider& in) {
  static const char32_t alphabet[] = {U'a', U'b', U'c', U'\u00e9', U'\U0001F600', U'\U00010348',
                                      U'\0', U'z'};
  size_t len = in.ConsumeIntegralInRange<size_t>(0, 150);
  std::u32string s;
  for (size_t i = 0; i < len && in.remaining_bytes() > 0; ++i)
    s.push_back(alphabet[in.ConsumeIntegral<uint8_t>() % 8]);
  return s;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::u32string a = takeString(in), b = takeString(in);
  Int d = in.ConsumeIntegralInRange<Int>(-3, 5), i = in.ConsumeIntegralInRange<Int>(-3, 5);
  Int s = in.ConsumeIntegralInRange<Int>(-3, 5), t = in.ConsumeIntegralInRange<Int>(-3, 5);
  const EditCosts& unit = defaultEditCosts();
  Int m = static_cast<Int>(a.size()), n = static_cast<Int>(b.size());

  Int lev = text_spellgap_squarestuarray::levenshteinDistance(unit, a, b);
  check(text_spellgap::levenshteinDistance(unit, a, b) == lev);
  check(text_spellgap_bits::levenshteinDistance(a, b) == lev);
  check(text_spellgap_stuarray::levenshteinDistance(unit, a, b) == lev);
  Int osa = text_spellgap_squarestuarray::restrictedDamerauLevenshteinDistance(unit, a, b);
  check(text_spellgap::restrictedDamerauLevenshteinDistance(unit, a, b) == osa);
  check(text_spellgap_bits::restrictedDamerauLevenshteinDistance(a, b) == osa);
  check(text_spellgap_stuarray::restrictedDamerauLevenshteinDistance(unit, a, b) == osa);
  if (m <= n) {
    check(text_spellgap_bits::levenshteinDistancePrimeWide(m, n, a, b) == lev);
    check(text_spellgap_bits::restrictedDamerauLevenshteinDistancePrimeWide(m, n, a, b) == osa);
  }

  EditCosts k(ConstantCost(d), ConstantCost(i), ConstantCost(s), ConstantCost(t));
  check(text_spellgap_squarestuarray::levenshteinDistance(k, a, b) ==
        text_spellgap_stuarray::levenshteinDistance(k, a, b));
  check(text_spellgap_squarestuarray::restrictedDamerauLevenshteinDistance(k, a, b) ==
        text_spellgap_stuarray::restrictedDamerauLevenshteinDistance(k, a, b));

  // Lengths that do not match the strings: in bounds, and the matrix and rows still agree.
  Int fm = in.ConsumeIntegralInRange<Int>(-5, 200), fn = in.ConsumeIntegralInRange<Int>(-5, 200);
  try {
    Int x = text_spellgap_squarestuarray::levenshteinDistanceWithLengths(k, fm, fn, a, b);
    check(x == text_spellgap_stuarray::levenshteinDistanceWithLengths(k, fm, fn, a, b));
    Int y = text_spellgap_squarestuarray::restrictedDamerauLevenshteinDistanceWithLengths(
        k, fm, fn, a, b);
    check(y == text_spellgap_stuarray::restrictedDamerauLevenshteinDistanceWithLengths(k, fm, fn,
                                                                                        a, b));
  } catch (const platform::ErrorCall&) {
    check(fm < 0 || fn < 0);
  }
  try {
    (void)text_spellgap_bits::levenshteinDistanceWithLengths(fm, fn, a, b);
    (void)text_spellgap_bits::restrictedDamerauLevenshteinDistanceWithLengths(fm, fn, a, b);
  } catch (const platform::Exception&) {
  }
  return 0;
}
}  // namespace foundry
