/*
 * Formats exact decimal numbers as text and parses them back. Formatting first reduces a number to
 * its significant digits and a decimal exponent e, meaning 0.d1d2... x 10^e, then lays the result
 * out as a list of pieces: characters, runs of zeros and an exponent. Zeros stay counts until the
 * pieces are written out, so rounding and layout cost nothing extra for a far-out exponent. The
 * pieces go either into a raw byte buffer or into a String. Parsing runs the other way, from a
 * digit run to a coefficient and an exponent lowered by the fraction's length, without
 * normalising.
 */
#include "Data/Scientific/Text.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include <platform/bytes/builder_ascii.hpp>
#include <platform/core/chars.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/patfail.hpp>

#include "Data/detail/scientific_layout.hpp"
#include "Utils.hpp"

namespace foundry {
namespace data_scientific {

using platform::Int;
using platform::Integer;
using platform::String;
using platform::Word64;

namespace detail {

// Fills `into.digits` with the magnitude's digits less trailing zeros and returns the exponent;
// the sign is the caller's business. For 12300 with exponent -2, n is 5 and t is 3, the digits are
// "123" and the result is -2 + 2 + 3 = 3, since 0.123 x 10^3 is 123.
Int decimalDigits(const Integer& c, Int exponent, Layout& into) {
  if (c.sign() == 0) {
    // Zero is handled apart because it has no nonzero leading digit; its own exponent is ignored.
    std::memcpy(into.digits.reserve(1), "0", 1);
    return 0;
  }
  std::size_t n = 0;
  if (c.fitsInt()) {
    Int v = c.toInt();
    Word64 m = v < 0 ? 0 - static_cast<Word64>(v) : static_cast<Word64>(v);
    // Twenty characters hold the longest 64-bit unsigned number, so `to_chars` cannot run out of
    // room.
    char* p = into.digits.reserve(20);
    n = static_cast<std::size_t>(std::to_chars(p, p + 20, m).ptr - p);
  } else {
    std::string s = c.toString();  // GMP's subquadratic conversion
    std::size_t skip = s[0] == '-' ? 1 : 0;
    n = s.size() - skip;
    std::memcpy(into.digits.reserve(n), s.data() + skip, n);
  }
  const char* d = into.digits.data();
  std::size_t t = n;
  while (t > 1 && d[t - 1] == '0') --t;
  into.digits.shrink(t);
  // Dropping trailing zeros does not move the point, so the sum comes to the exponent plus the
  // full digit count, taken modulo 2^64.
  return static_cast<Int>(static_cast<Word64>(exponent) + (n - t) + t);
}

namespace {

using platform::FloatFormat;

Int wrapSub(Int a, Int b) noexcept {
  return static_cast<Int>(static_cast<Word64>(a) - static_cast<Word64>(b));
}
// The count of `replicate (-e)`: -e wrapping, none when that is not positive.
Word64 negatedCount(Int e) noexcept {
  // The lowest Int negates to itself, stays negative and so gives a count of 0.
  Int m = wrapSub(0, e);
  return m > 0 ? static_cast<Word64>(m) : 0;
}

// A digit sequence without its characters spelt out: `lead` zeros, `len` characters at `mid`,
// `trail` zeros.
struct Digits {
  Word64 lead = 0;
  // Borrowed characters, from the layout's `digits` or `rounded` buffer; the sequence is valid
  // only while that buffer is unchanged.
  const char* mid = nullptr;
  Word64 len = 0;
  Word64 trail = 0;

  [[nodiscard]] Word64 size() const noexcept { return lead + len + trail; }
  [[nodiscard]] char at(Word64 i) const noexcept {
    if (i < lead) return '0';
    i -= lead;
    return i < len ? mid[i] : '0';
  }
  // `take` and `drop` split the sequence at one place, so the two results joined give the whole.
  // For "00150", held as 2 zeros, "15" and 1 zero, `take(3)` is "001" and `drop(3)` is "50".
  [[nodiscard]] Digits take(Word64 k) const noexcept {
    if (k >= size()) return *this;
    if (k <= lead) return {k, mid, 0, 0};
    k -= lead;
    if (k <= len) return {lead, mid, k, 0};
    return {lead, mid, len, k - len};
  }
  [[nodiscard]] Digits drop(Word64 k) const noexcept {
    if (k >= size()) return {};
    if (k <= lead) return {lead - k, mid, len, trail};
    k -= lead;
    if (k <= len) return {0, mid + k, len - k, trail};
    return {0, mid + len, 0, trail - (k - len)};
  }
};

void emit(Layout& out, const Digits& d) {
  out.zeros(d.lead);
  out.text(d.mid, d.len);
  out.zeros(d.trail);
}

// `roundTo` n over the list of z zeros followed by ds, without spelling out zeros: half to even
// on the last kept digit, the carry out of the first (1 gives the digit 1 followed by n zeros), a
// shorter list padded with zeros, a negative n keeping every digit.
std::pair<Int, Digits> roundDigits(Layout& L, Int n, Word64 z, std::string_view ds) {
  Digits whole{z, ds.data(), ds.size(), 0};
  // A negative n means no rounding at all, not rounding to nothing.
  if (n < 0) return {0, whole};
  auto un = static_cast<Word64>(n);
  Word64 length = z + ds.size();
  if (un >= length) return {0, Digits{z, ds.data(), ds.size(), un - length}};
  // The first dropped digit. Reading it is in range because n is below the length here.
  char x = whole.at(un);
  // With nothing kept, the digit before counts as an even 0, so a lone 5 rounded to no digits
  // stays down.
  bool evenBefore = un == 0 || (whole.at(un - 1) - '0') % 2 == 0;
  bool restZero = true;
  // Position i of the whole list is index i - z of `ds`; the z leading zeros need no check, so the
  // scan starts at index 0 when the cut lies among them.
  for (Word64 i = un + 1 > z ? un + 1 - z : 0; i < ds.size() && restZero; ++i)
    restZero = ds[i] == '0';
  // Only an exact tie looks at the digit before: to one digit, "25" gives 2, "35" gives 4 and
  // "251" gives 3.
  bool up = (x == '5' && evenBefore && restZero) ? false : x >= '5';
  Digits kept = whole.take(un);
  if (!up) return {0, kept};
  // One unit more in the last kept place: trailing nines become zeros.
  Word64 i = kept.len;
  while (i > 0 && ds[i - 1] == '9') --i;
  // The last digit below nine goes up by one and the nines after it become a count of zeros:
  // "1296" to three digits gives "13" and one zero. The change is made in `rounded`, leaving
  // `digits` as it was.
  if (i > 0) {
    char* r = L.rounded.reserve(i);
    std::memcpy(r, ds.data(), i);
    r[i - 1] = static_cast<char>(r[i - 1] + 1);
    return {0, Digits{kept.lead, r, i, kept.len - i}};
  }
  char* one = L.rounded.reserve(1);
  one[0] = '1';
  // The nines used up the kept digits, but a leading zero takes the carry, so the length is
  // unchanged: "096" to two digits gives "10".
  if (kept.lead > 0) return {0, Digits{kept.lead - 1, one, 1, kept.len}};
  // No place is left for the carry, so the result is one digit longer than asked: "996" to two
  // digits gives "100" with carry 1. Callers have to allow for this.
  return {1, Digits{0, one, 1, un}};
}

}  // namespace

void Layout::build(FloatFormat f, std::optional<Int> decimals, const Scientific& x) {
  // Drops the pieces of an earlier build, so one Layout can be used again.
  count_ = 0;
  if (x.coefficient().sign() < 0) lit("-");
  Int e = decimalDigits(x.coefficient(), x.base10Exponent(), *this);
  std::string_view ds = digits.view();
  bool zero = ds == "0";
  // With the value as 0.d1d2... x 10^e, an e of 0 starts at 0.1 and an e of 7 ends below 10^7;
  // zero has e = 0 and so takes the fixed form.
  if (f == FloatFormat::Generic) f = (e < 0 || e > 7) ? FloatFormat::Exponent : FloatFormat::Fixed;

  if (f == FloatFormat::Exponent) {
    if (!decimals) {
      if (zero) return lit("0.0e0");
      if (ds.empty())
        platform::error(U"Data.ByteString.Builder.Scientific.formatScientificBuilder/doFmt/Exponent: []");
      text(ds.data(), 1);
      if (ds.size() == 1) {
        lit(".0e");
      } else {
        lit(".");
        text(ds.data() + 1, ds.size() - 1);
        lit("e");
      }
      // One digit has moved in front of the point, so the exponent is one less than e: 0.125 x
      // 10^3 is written 1.25e2.
      return exponent(wrapSub(e, 1));
    }
    Int dec = std::max<Int>(*decimals, 1);
    if (zero) {
      lit("0.");
      zeros(static_cast<Word64>(dec));
      return lit("e0");
    }
    // One more digit than the decimals, for the digit before the point.
    auto [carry, r] = roundDigits(*this, detail::wrapAdd(dec, 1), 0, ds);
    // A carry made the list one digit too long, so its last zero goes and the exponent rises by
    // one. For 9.96 to one decimal, "996" rounds to "100", is cut to "10" and comes out as 1.0e1.
    if (carry == 1) {
      if (r.size() == 0) platform::error(U"Prelude.init: empty list");
      r = r.take(r.size() - 1);
    }
    if (r.size() == 0) throw platform::PatternMatchFail(U"d : ds'");
    emit(*this, r.take(1));
    lit(".");
    emit(*this, r.drop(1));
    lit("e");
    return exponent(detail::wrapAdd(wrapSub(e, 1), carry));
  }

  if (!decimals) {
    if (e <= 0) {
      lit("0.");
      // The digits begin -e places after the point: "125" with e = -2 gives 0.00125.
      zeros(negatedCount(e));
      return text(ds.data(), ds.size());
    }
    auto ue = static_cast<Word64>(e);
    // The digits end at or before the point, so zeros fill the gap: "12" with e = 5 gives 12000.0.
    // Otherwise the point falls inside them, and "12345" with e = 3 gives 123.45.
    if (ue >= ds.size()) {
      text(ds.data(), ds.size());
      zeros(ue - ds.size());
      return lit(".0");
    }
    text(ds.data(), ue);
    lit(".");
    return text(ds.data() + ue, ds.size() - ue);
  }
  Int dec = std::max<Int>(*decimals, 0);
  if (e >= 0) {
    // Keeps e digits before the point and `dec` after it.
    auto [carry, r] = roundDigits(*this, detail::wrapAdd(dec, e), 0, ds);
    // A carry adds a digit to the whole part, so the point moves with it: 9.96 to one decimal
    // rounds to "100", and k = 2 splits it into 10.0.
    Int k = detail::wrapAdd(e, carry);
    Digits ls = k <= 0 ? Digits{} : r.take(static_cast<Word64>(k));
    Digits rs = k <= 0 ? r : r.drop(static_cast<Word64>(k));
    if (ls.size() == 0) lit("0");
    emit(*this, ls);
    // With no decimals asked for, the point is left out as well: 2.5 gives "2".
    if (rs.size() > 0) {
      lit(".");
      emit(*this, rs);
    }
    return;
  }
  // The number is below 0.1, so the zeros after the point count as digits to be rounded over.
  auto [carry, r] = roundDigits(*this, dec, negatedCount(e), ds);
  // The rounded list holds just the decimals, so a zero is put in front as the whole part, unless
  // a carry already supplies that digit. For 0.096 to two decimals, "096" rounds to "10", becomes
  // "010" and prints as 0.10.
  Digits cs = carry == 1 ? r : Digits{r.lead + 1, r.mid, r.len, r.trail};
  if (cs.size() == 0) throw platform::PatternMatchFail(U"d : ds'");
  emit(*this, cs.take(1));
  if (cs.size() > 1) {
    lit(".");
    emit(*this, cs.drop(1));
  }
}

// An upper bound, not the exact length: an exponent counts as 20 characters, the length of the
// lowest Int with its sign. Gives nothing when the bound is above `limit`.
std::optional<std::size_t> Layout::boundedLength(Word64 limit) const noexcept {
  Word64 total = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    const Piece& p = pieces_[i];
    Word64 n = p.kind == Piece::Kind::Exponent ? 20 : p.n;
    // Comparing with `limit - n`, after n is known to be within the limit, keeps the sum from
    // wrapping on huge runs of zeros.
    if (n > limit || total > limit - n) return std::nullopt;
    total += n;
  }
  return static_cast<std::size_t>(total);
}

// The caller provides the room, for which `boundedLength` gives a sufficient size; the returned
// end may lie before that bound.
char* Layout::writeAll(char* p) const noexcept {
  for (std::size_t i = 0; i < count_; ++i) {
    const Piece& piece = pieces_[i];
    switch (piece.kind) {
      case Piece::Kind::Text:
        std::memcpy(p, piece.text, piece.n);
        p += piece.n;
        break;
      case Piece::Kind::Zeros:
        std::memset(p, '0', piece.n);
        p += piece.n;
        break;
      case Piece::Kind::Exponent:
        p = reinterpret_cast<char*>(platform::storeInt64Dec(static_cast<Int>(piece.n),
                                                            reinterpret_cast<platform::Word8*>(p)));
        break;
    }
  }
  return p;
}

namespace {

// The String counterpart of `writeAll`: it widens characters one at a time, and every zero is
// spelt out here.
void appendLayout(const Layout& L, String& out) {
  for (std::size_t i = 0; i < L.size(); ++i) {
    const Piece& p = L[i];
    switch (p.kind) {
      case Piece::Kind::Text:
        for (Word64 k = 0; k < p.n; ++k) out += static_cast<platform::Char>(p.text[k]);
        break;
      case Piece::Kind::Zeros:
        out.append(static_cast<std::size_t>(p.n), U'0');
        break;
      case Piece::Kind::Exponent: {
        char buf[24];
        char* end = std::to_chars(buf, buf + sizeof buf, static_cast<Int>(p.n)).ptr;
        for (char* q = buf; q != end; ++q) out += static_cast<platform::Char>(*q);
        break;
      }
    }
  }
}

}  // namespace

void appendScientific(platform::FloatFormat f, std::optional<Int> decimals, const Scientific& s,
                      String& out) {
  // The digit buffers belong to this Layout, so the pieces have to be written out before it goes
  // out of scope.
  Layout L;
  L.build(f, decimals, s);
  appendLayout(L, out);
}

}  // namespace detail

// ---- Digits and formatting --------------------------------------------------------------------

std::pair<std::vector<Int>, Int> toDecimalDigits(const Scientific& s) {
  detail::Layout L;
  Int e = detail::decimalDigits(s.coefficient(), s.base10Exponent(), L);
  bool negative = s.coefficient().sign() < 0;
  std::vector<Int> ds(L.digits.size());
  const char* d = L.digits.data();
  for (std::size_t i = 0; i < ds.size(); ++i) {
    Int v = d[i] - '0';
    ds[i] = negative ? -v : v;
  }
  return {std::move(ds), e};
}

String formatScientific(platform::FloatFormat format, std::optional<Int> decimals,
                        const Scientific& s) {
  String out;
  detail::appendScientific(format, decimals, s, out);
  return out;
}

namespace {
void appendDigits(std::vector<Int>::const_iterator b, std::vector<Int>::const_iterator e,
                  String& out) {
  for (; b != e; ++b) out += utils::i2d(*b);
}
void appendInt(Int v, String& out) {
  char buf[24];
  char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  for (char* q = buf; q != end; ++q) out += static_cast<platform::Char>(*q);
}
}  // namespace

String fmtAsExponent(const std::vector<Int>& digits, Int e) {
  if (digits.empty()) platform::error(U"formatScientific/doFmt/FFExponent: []");
  // Only the exact list {0} counts as zero; {0, 0} with e = 0 goes through the general layout and
  // gives "0.0e-1".
  if (digits.size() == 1 && digits[0] == 0) return U"0.0e0";
  String out(1, utils::i2d(digits[0]));
  if (digits.size() == 1) {
    out += U".0e";
  } else {
    out += U'.';
    appendDigits(digits.begin() + 1, digits.end(), out);
    out += U'e';
  }
  appendInt(static_cast<Int>(static_cast<Word64>(e) - 1), out);
  return out;
}

String fmtAsFixed(const std::vector<Int>& digits, Int e) {
  String out;
  if (e <= 0) {
    out = U"0.";
    Int m = static_cast<Int>(0 - static_cast<Word64>(e));
    if (m > 0) out.append(static_cast<std::size_t>(m), U'0');
    appendDigits(digits.begin(), digits.end(), out);
    return out;
  }
  auto ue = static_cast<Word64>(e);
  // The whole part has e digits, of which the list may supply fewer: {1, 2} with e = 5 takes 2,
  // pads 3 zeros and gives "12000.0".
  std::size_t taken = static_cast<std::size_t>(std::min<Word64>(ue, digits.size()));
  appendDigits(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(taken), out);
  out.append(static_cast<std::size_t>(ue - taken), U'0');
  out += U'.';
  if (taken == digits.size())
    out += U'0';
  else
    appendDigits(digits.begin() + static_cast<std::ptrdiff_t>(taken), digits.end(), out);
  return out;
}

// ---- Parsing ----------------------------------------------------------------------------------

namespace {

bool isDigit(platform::Char c) noexcept { return c >= U'0' && c <= U'9'; }

// The digits of [a, b) then [c, d) of `in` as one number.
Integer coefficientOf(std::u32string_view in, std::size_t a, std::size_t b, std::size_t c,
                      std::size_t d) {
  std::size_t n = (b - a) + (d - c);
  // Eighteen digits are at most 10^18 - 1, below 2^63, so the loops cannot overflow; nineteen
  // nines would.
  if (n <= 18) {
    Int v = 0;
    for (std::size_t i = a; i < b; ++i) v = v * 10 + (in[i] - U'0');
    for (std::size_t i = c; i < d; ++i) v = v * 10 + (in[i] - U'0');
    return Integer(v);
  }
  std::string text;
  text.reserve(n);
  for (std::size_t i = a; i < b; ++i) text += static_cast<char>(in[i]);
  for (std::size_t i = c; i < d; ++i) text += static_cast<char>(in[i]);
  return Integer::fromString(text);
}

void scan(std::u32string_view in, platform::ReadResults<Scientific>& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < in.size() && (in[i] == U'+' || in[i] == U'-')) negative = in[i++] == U'-';
  std::size_t intStart = i;
  while (i < in.size() && isDigit(in[i])) ++i;
  std::size_t intEnd = i;
  // No digit after the optional sign means no reading at all, and nothing is delivered.
  if (intEnd == intStart) return;
  std::size_t fracStart = i, fracEnd = i;
  // The point belongs to the number only when a digit follows: "5." reads as 5 and leaves "." in
  // the rest.
  if (i + 1 < in.size() && in[i] == U'.' && isDigit(in[i + 1])) {
    fracStart = ++i;
    while (i < in.size() && isDigit(in[i])) ++i;
    fracEnd = i;
  }
  Integer c = coefficientOf(in, intStart, intEnd, fracStart, fracEnd);
  if (negative) c = -c;
  Int x0 = static_cast<Int>(0 - static_cast<Word64>(fracEnd - fracStart));
  // The exponent's reading, when there is one.
  std::size_t j = i;
  // The exponent is tried with a second cursor, leaving i at the end of the plain number. For
  // "3e+" no digit follows, so the single reading is 3 with "e+" as the rest.
  bool withExponent = false;
  Word64 k = 0;
  bool expNegative = false;
  if (j < in.size() && (in[j] == U'e' || in[j] == U'E')) {
    ++j;
    if (j < in.size() && (in[j] == U'+' || in[j] == U'-')) expNegative = in[j++] == U'-';
    if (j < in.size() && isDigit(in[j])) {
      withExponent = true;
      for (; j < in.size() && isDigit(in[j]); ++j) k = k * 10 + static_cast<Word64>(in[j] - U'0');
    }
  }
  if (!withExponent) {
    out.emplace_back(Scientific(std::move(c), x0), in.substr(i));
    return;
  }
  // The coefficient is copied here because the second reading still needs it.
  out.emplace_back(Scientific(c, x0), in.substr(i));
  Word64 x = expNegative ? static_cast<Word64>(x0) - k : static_cast<Word64>(x0) + k;
  out.emplace_back(Scientific(std::move(c), static_cast<Int>(x)), in.substr(j));
}

}  // namespace

platform::ReadPrec<Scientific> scientificP() {
  // Made on the first call and never freed. The precedence argument is ignored, so the number
  // reads alike in any context.
  static const platform::ReadPrec<Scientific>* p = new platform::ReadPrec<Scientific>(
      [](int, std::u32string_view in, platform::ReadResults<Scientific>& out) { scan(in, out); });
  return *p;
}

}  // namespace data_scientific

namespace platform {

void Show<data_scientific::Scientific>::showsPrec(int d, const data_scientific::Scientific& s,
                                                  String& out) {
  bool paren = d > 6 && s.coefficient().sign() < 0;
  if (paren) out += U'(';
  data_scientific::detail::appendScientific(FloatFormat::Generic, std::nullopt, s, out);
  if (paren) out += U')';
}

ReadPrec<data_scientific::Scientific> Read<data_scientific::Scientific>::readPrec() {
  using data_scientific::Scientific;
  static const ReadPrec<Scientific>* p = new ReadPrec<Scientific>(parens(ReadPrec<Scientific>(
      [](int, std::u32string_view in, ReadResults<Scientific>& out) {
        // White space is skipped here because `scan` accepts none; the rest handed back is still a
        // view into the same input.
        std::size_t i = 0;
        while (i < in.size() && isSpace(in[i])) ++i;
        data_scientific::scientificP().run(0, in.substr(i), out);
      })));
  return *p;
}

ReadPrec<std::vector<data_scientific::Scientific>>
Read<data_scientific::Scientific>::readListPrec() {
  using data_scientific::Scientific;
  static const ReadPrec<std::vector<Scientific>>* p =
      new ReadPrec<std::vector<Scientific>>(list(readPrec()));
  return *p;
}

}  // namespace platform
}  // namespace foundry
