// Data.Scientific: the text forms (a part of the module, in a header of its own so that the
// value's users do not pay for the parse machinery).
//
// `toDecimalDigits` gives a number's significant digits and decimal exponent; `formatScientific`
// writes it in exponent, fixed or generic form, optionally rounded half to even to a number of
// decimals; the display form (`Show`) is the generic form. `fmtAsExponent` and `fmtAsFixed` lay
// out a digit list. `scientificP` reads one number, exactly as written (not normalised), and the
// parse interface (`Read`) adds white space, parentheses and lists.
//
//   namespace ds = foundry::data_scientific;
//   namespace platform = foundry::platform;
//   ds::toDecimalDigits(ds::scientific(12345, -2));                          // {{1,2,3,4,5}, 3}
//   ds::formatScientific(platform::FloatFormat::Fixed, 1, ds::scientific(125, -3));   // U"0.1"
//   platform::show(ds::scientific(-5, 0));                                   // U"-5.0"
//   platform::readsPrec<ds::Scientific>(0, U"3.0e2");        // {(30, -1), "e2"}, {(30, 1), ""}
//
// The texts are those of the byte-string and lazy-text builders (Data.ByteString.Builder.
// Scientific, Data.Text.Lazy.Builder.Scientific): one formatting core writes all three. The
// string forms here build the whole text at once: the fixed form of 1e1000000000 is a string of
// a thousand million characters (the builders write such zeros as they are consumed).
//
// Everything here is pure and may run on any thread.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>
#include <platform/text/float_format.hpp>

#include "Data/Scientific/detail/core.hpp"

namespace foundry {
namespace data_scientific {

// ---- Digits and formatting --------------------------------------------------------------------

// The significant digits d1...dn (most significant first) and the exponent e with
// value = 0.d1...dn x 10^e, e computed in 64 bits: trailing zeros are never digits, zero gives
// ({0}, 0) whatever its exponent. A negative coefficient gives the negated digits (-1.25 gives
// ({-1, -2, -5}, 1)); the formatters negate first.
[[nodiscard]] std::pair<std::vector<platform::Int>, platform::Int> toDecimalDigits(
    const Scientific& s);

// The text of s: "-" for a negative number (decided before rounding: "-0.0"), then its magnitude
// in exponent form ("1.2345e2"), fixed form ("123.45") or generic form (fixed for zero and for
// 0.1 <= |s| < 10^7, exponent form otherwise). With decimals, rounded half to even to that many
// digits after the point: at least one in exponent form, at least none in fixed form. Builds the
// whole text, which in fixed form holds every zero of the exponent.
[[nodiscard]] platform::String formatScientific(platform::FloatFormat format,
                                                std::optional<platform::Int> decimals,
                                                const Scientific& s);

// The exponent layout of 0.d1...dn x 10^e: "d1.d2...dne<e-1>" ("d1.0e<e-1>" for one digit,
// "0.0e0" for the digit list {0}). A digit d is the character '0' + d, unchecked.
// Failure: an empty list raises ErrorCall "formatScientific/doFmt/FFExponent: []".
[[nodiscard]] platform::String fmtAsExponent(const std::vector<platform::Int>& digits,
                                             platform::Int e);
// The fixed layout: "0." then -e zeros then the digits for e <= 0; otherwise the first e digits
// (padded with '0'), ".", and the rest (or "0"). Never fails ({} with e = 0 gives "0.").
[[nodiscard]] platform::String fmtAsFixed(const std::vector<platform::Int>& digits,
                                          platform::Int e);

// ---- Parsing ----------------------------------------------------------------------------------

// One decimal number, nothing around it: an optional "+" or "-", one or more ASCII digits, an
// optional fraction ("." and one or more digits), an optional exponent ("e" or "E", an optional
// sign, one or more digits). Yields the reading without the exponent, then (when there is one)
// the reading with it, each with the rest of the input. The digits are the coefficient and the
// fraction's length lowers the exponent: "1.50" is (150, -2). Exponent digits wrap modulo 2^64.
// A digit run becomes the coefficient in one conversion.
[[nodiscard]] platform::ReadPrec<Scientific> scientificP();

// One or more ASCII digits folded from the left: step(acc, digit value) from `start`. Only the
// whole run is delivered, with the rest of the input.
template <class A, class Step>
[[nodiscard]] platform::ReadPrec<A> digitsP(Step step, A start);

template <class A, class Step>
platform::ReadPrec<A> digitsP(Step step, A start) {
  return platform::ReadPrec<A>([step, start](int, std::u32string_view in,
                                             platform::ReadResults<A>& out) {
    std::size_t i = 0;
    if (in.empty() || in[0] < U'0' || in[0] > U'9') return;
    A acc = step(start, static_cast<platform::Int>(in[0] - U'0'));
    for (i = 1; i < in.size() && in[i] >= U'0' && in[i] <= U'9'; ++i)
      acc = step(std::move(acc), static_cast<platform::Int>(in[i] - U'0'));
    out.emplace_back(std::move(acc), in.substr(i));
  });
}

}  // namespace data_scientific

namespace platform {

// The generic form; a negative number in parentheses above precedence 6: "(-5.0)".
template <>
struct Show<data_scientific::Scientific> {
  static void showsPrec(int d, const data_scientific::Scientific& s, String& out);
};

// `scientificP` after white space (the platform's `isSpace`), inside any number of parentheses,
// at every precedence (a negative number needs none); lists in the standard form.
template <>
struct Read<data_scientific::Scientific> {
  static ReadPrec<data_scientific::Scientific> readPrec();
  static ReadPrec<std::vector<data_scientific::Scientific>> readListPrec();
};

}  // namespace platform
}  // namespace foundry
