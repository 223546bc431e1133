// Part of Data.Binary.Class (included by Class.hpp; not to be included directly): the wire forms
// of floating-point numbers, fractions, fixed-point and complex numbers.
#pragma once

#include <platform/numeric/complex.hpp>
#include <platform/numeric/fixed.hpp>
#include <platform/numeric/ratio.hpp>

namespace foundry::data_binary_class {

namespace detail {

// x = m * 2^e with 2^52 <= |m| < 2^53 (Double) or 2^23 <= |m| < 2^24 (Float), or (0, 0) for a zero.
// An infinity or a NaN decomposes as if its exponent field were normal: (2^52 + fraction, 972)
// and (2^23 + fraction, 105), sign kept, which read back as an infinity of that sign.
struct Decomposed {
  bool negative;
  Word64 mag;
  Int64 exp;
};
Decomposed decomposeDouble(double x) noexcept;
Decomposed decomposeFloat(float x) noexcept;
// m * 2^e in the type, m = (negative ? -1 : 1) * top * 2^shift, with the exponent clamped first,
// so that no exponent is too large; sticky marks bits below top that were dropped.
double scaleDouble(bool negative, Word64 top, bool sticky, Int64 e) noexcept;
float scaleFloat(bool negative, Word64 top, bool sticky, Int64 e) noexcept;
// m * 2^e for any Integer m: normalised to its top 64 bits first.
double integerScaleDouble(const Integer& m, Int64 e);
float integerScaleFloat(const Integer& m, Int64 e);

Word8* writeDouble(double x, Word8* p) noexcept;
Word8* writeFloat(float x, Word8* p) noexcept;
bool readDoubleInPlace(const Word8*& p, const Word8* end, std::optional<double>& out);
bool readFloatInPlace(const Word8*& p, const Word8* end, std::optional<float>& out);

}  // namespace detail

// The mantissa in the Integer form, then the exponent as `Int`: 25 bytes for a non-zero finite
// Double, 13 for a zero (whose sign is dropped). Reading scales any pair, exactly for the pairs
// the writer makes; an infinity and a NaN read back as an infinity of their sign.
template <>
struct Binary<double> {
  static constexpr std::size_t maxBytes = 25;
  static constexpr Int minBytes = 13;
  static Word8* write(double x, Word8* p) noexcept { return detail::writeDouble(x, p); }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<double>& out) {
    return detail::readDoubleInPlace(p, end, out);
  }
  static Put put(double x) { return detail::fromBuilder(detail::boundedBuilder(x)); }
  static Get<double> get();
};

// As Double: 13 bytes for every finite Float (the mantissa takes the small Integer layout).
template <>
struct Binary<float> {
  static constexpr std::size_t maxBytes = 13;
  static constexpr Int minBytes = 13;
  static Word8* write(float x, Word8* p) noexcept { return detail::writeFloat(x, p); }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<float>& out) {
    return detail::readFloatInPlace(p, end, out);
  }
  static Put put(float x) { return detail::fromBuilder(detail::boundedBuilder(x)); }
  static Get<float> get();
};

namespace detail {
// The real part, then the imaginary part, stored in one step when A's form is bounded.
template <class A>
struct ComplexBound {
  static constexpr std::size_t maxBytes = 2 * Binary<A>::maxBytes;
  static Word8* write(const platform::Complex<A>& z, Word8* p) {
    return Binary<A>::write(z.imagPart, Binary<A>::write(z.realPart, p));
  }
};
}  // namespace detail

// The real part, then the imaginary part, each in A's form.
template <IsBinary A>
struct Binary<platform::Complex<A>>
    : std::conditional_t<detail::BoundedForm<A>, detail::ComplexBound<A>, detail::NoBound> {
  using C = platform::Complex<A>;
  static constexpr Int minBytes = 2 * detail::minBytes<A>();
  static Put put(const C& z) { return sequence(Binary<A>::put(z.realPart), Binary<A>::put(z.imagPart)); }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<C>& out)
    requires detail::InPlace<A>
  {
    const Word8* q = p;
    std::optional<A> re, im;
    if (!Binary<A>::getInPlace(q, end, re) || !Binary<A>::getInPlace(q, end, im)) return false;
    out.emplace(C{std::move(*re), std::move(*im)});
    p = q;
    return true;
  }
  static Get<C> get() {
    return detail::cached<C>([] {
      Get<A> a = Binary<A>::get();
      Get<C> slow = data_binary_get_internal::bindG(a, [a](A re) {
        return data_binary_get_internal::fmapG([re](A im) { return C{re, std::move(im)}; }, a);
      });
      if constexpr (detail::InPlace<A>) {
        return detail::withInPlace<C>(slow);
      } else {
        return slow;
      }
    });
  }
};

// The numerator, then the denominator, each in A's form, as the value holds them. The fraction
// read is reduced when the read completes; a zero denominator fails decoding there, after the
// denominator, with the platform's text "Ratio has zero denominator" (the value is built when
// read, where the wire form leaves it for first use, so its failure is the decoder's), and so
// does a fraction of fixed-width numbers whose reduced form A cannot hold ("arithmetic
// overflow").
template <IsBinary A>
struct Binary<platform::Ratio<A>> {
  using R = platform::Ratio<A>;
  static constexpr Int minBytes = 2 * detail::minBytes<A>();
  static Put put(const R& r) {
    return sequence(Binary<A>::put(r.numerator()), Binary<A>::put(r.denominator()));
  }
  static Get<R> get() {
    return detail::cached<R>([] {
      Get<A> a = Binary<A>::get();
      return data_binary_get_internal::bindG(a, [a](A n) {
        return data_binary_get_internal::bindG(a, [n](A d) -> Get<R> {
          try {
            return data_binary_get_internal::pureG(R::reduce(n, std::move(d)));
          } catch (const platform::ArithException& e) {
            return data_binary_get_internal::failG<R>(e.displayException());
          }
        });
      });
    });
  }
};

// The scaled integer in the Integer form; the resolution is not written.
template <class Res>
struct Binary<platform::Fixed<Res>> {
  using F = platform::Fixed<Res>;
  static constexpr Int minBytes = 5;
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<F>& out) {
    std::optional<Integer> m;
    if (!Binary<Integer>::getInPlace(p, end, m)) return false;
    out.emplace(F::fromScaled(std::move(*m)));
    return true;
  }
  static Put put(const F& x) { return Binary<Integer>::put(x.scaled()); }
  static Get<F> get() {
    return detail::cached<F>([] {
      return detail::withInPlace<F>(data_binary_get_internal::fmapG(
          [](Integer m) { return F::fromScaled(std::move(m)); }, Binary<Integer>::get()));
    });
  }
};

}  // namespace foundry::data_binary_class
