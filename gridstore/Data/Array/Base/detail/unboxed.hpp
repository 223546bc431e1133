// Data/Array/Base/detail/unboxed.hpp
//
// Internal part of module Data.Array.Base: the unboxed arrays `UArray` and `STUArray`, their
// storage rules, their interface implementations, and the conversions between mutable and
// immutable forms. Not to be included directly: include "Data/Array/Base.hpp".
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include <platform/bytes/bytearray.hpp>
#include <platform/bytes/ptr.hpp>
#include <platform/control/st.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/data/array.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base/detail/core.hpp"
#include "Data/Array/Base/detail/immutable.hpp"
#include "Data/Array/Base/detail/mutable.hpp"

namespace foundry {
namespace data_array_base {

// ---- Records ------------------------------------------------------------------------------------

// An immutable unboxed array: lower bound, upper bound, element count (the range size of the
// bounds) and the contents, elements side by side in host byte order (`bool` one bit each).
template <class I, class E>
struct UArray {
  I lower;
  I upper;
  platform::Int count;
  platform::ByteArray contents;

  UArray(I l, I u, platform::Int n, platform::ByteArray c)
      : lower(std::move(l)), upper(std::move(u)), count(n), contents(std::move(c)) {}
};

// A mutable unboxed array of the state thread with tag S: the same four fields over a mutable
// buffer. Records may share a buffer; two are equal exactly when they do. Code outside this
// library may build the record itself, as long as the buffer holds `count` elements.
template <class S, class I, class E>
struct STUArray {
  I lower;
  I upper;
  platform::Int count;
  platform::MutableByteArray contents;

  STUArray(I l, I u, platform::Int n, platform::MutableByteArray c)
      : lower(std::move(l)), upper(std::move(u)), count(n), contents(std::move(c)) {}

  friend bool operator==(const STUArray& a, const STUArray& b) noexcept {
    return platform::sameMutableByteArray(a.contents, b.contents);
  }
};

struct UArrayK {
  template <class I, class E>
  using of = UArray<I, E>;
};
template <class S>
struct STUArrayK {
  template <class I, class E>
  using of = STUArray<S, I, E>;
};

}  // namespace data_array_base

template <class I, class E>
struct platform::KindOf<data_array_base::UArray<I, E>> {
  using type = data_array_base::UArrayK;
  using value = E;
  using index = I;
};
template <class S, class I, class E>
struct platform::KindOf<data_array_base::STUArray<S, I, E>> {
  using type = data_array_base::STUArrayK<S>;
  using value = E;
  using index = I;
};

namespace data_array_base {

// ---- Byte sizes ---------------------------------------------------------------------------------

// Raises "Data.Array.Base.safe_scale: Overflow; scale: <scale>, n: <n>" (ErrorCall with
// `safeScaleLoc`). The fixed-scale forms serve the element widths 2, 4 and 8.
[[noreturn]] void scaleOverflow(platform::Int scale, platform::Int n);
[[noreturn]] void scaleOverflow2(platform::Int n);
[[noreturn]] void scaleOverflow4(platform::Int n);
[[noreturn]] void scaleOverflow8(platform::Int n);

// scale × n, failing with the overflow failure when it exceeds the largest Int. A negative n
// passes and gives a negative size; the scale is positive.
[[nodiscard]] inline platform::Int safe_scale(platform::Int scale, platform::Int n) {
  if (n > std::numeric_limits<platform::Int>::max() / scale) scaleOverflow(scale, n);
  return static_cast<platform::Int>(static_cast<platform::Word>(scale) *
                                    static_cast<platform::Word>(n));
}
// The byte size of n 2-byte elements.
[[nodiscard]] inline platform::Int scale2(platform::Int n) {
  if (n > 0x3FFFFFFFFFFFFFFF) scaleOverflow2(n);
  return static_cast<platform::Int>(static_cast<platform::Word>(n) << 1);
}
// The byte size of n 4-byte elements.
[[nodiscard]] inline platform::Int fLOAT_SCALE(platform::Int n) {
  if (n > 0x1FFFFFFFFFFFFFFF) scaleOverflow4(n);
  return static_cast<platform::Int>(static_cast<platform::Word>(n) << 2);
}
// The byte size of n 8-byte elements.
[[nodiscard]] inline platform::Int dOUBLE_SCALE(platform::Int n) {
  if (n > 0x0FFFFFFFFFFFFFFF) scaleOverflow8(n);
  return static_cast<platform::Int>(static_cast<platform::Word>(n) << 3);
}
[[nodiscard]] inline platform::Int wORD_SCALE(platform::Int n) { return dOUBLE_SCALE(n); }
// The byte size of n `bool` elements: whole 64-bit words, without a limit.
[[nodiscard]] constexpr platform::Int bOOL_SCALE(platform::Int n) {
  return static_cast<platform::Int>(((static_cast<platform::Word>(n) + 63) >> 6) << 3);
}
// The 64-bit word that holds `bool` element k, and its mask there.
[[nodiscard]] constexpr platform::Int bOOL_INDEX(platform::Int k) { return k >> 6; }
[[nodiscard]] constexpr platform::Word bOOL_BIT(platform::Int k) {
  return platform::Word{1} << (static_cast<platform::Word>(k) & 63);
}
[[nodiscard]] constexpr platform::Word bOOL_NOT_BIT(platform::Int k) { return ~bOOL_BIT(k); }

// ---- Element layouts ----------------------------------------------------------------------------

namespace detail {

template <class E>
struct UnboxedRep : std::false_type {};

template <class E>
concept PlainUnboxed = std::is_same_v<E, platform::Char> || std::is_same_v<E, platform::Int8> ||
                       std::is_same_v<E, platform::Int16> || std::is_same_v<E, platform::Int32> ||
                       std::is_same_v<E, platform::Int64> || std::is_same_v<E, platform::Word8> ||
                       std::is_same_v<E, platform::Word16> || std::is_same_v<E, platform::Word32> ||
                       std::is_same_v<E, platform::Word64> || std::is_same_v<E, platform::Float> ||
                       std::is_same_v<E, platform::Double>;

// An element stored as its own bytes at k × width. Loads copy the bytes, so that any view of a
// buffer (after `castSTUArray`) reads what is there; stores make an object of the element's type,
// so that the compiler knows a store cannot change the array record that led to it.
template <class E>
struct BytesRep : std::true_type {
  static constexpr platform::Int width = sizeof(E);
  static E load(const platform::Word8* base, platform::Int k) {
    E x;
    std::memcpy(&x, base + k * width, sizeof(E));
    return x;
  }
  static void store(platform::Word8* base, platform::Int k, const E& x) {
    ::new (static_cast<void*>(base + k * width)) E(x);
  }
};

template <PlainUnboxed E>
struct UnboxedRep<E> : BytesRep<E> {};
template <class T>
struct UnboxedRep<platform::Ptr<T>> : BytesRep<platform::Ptr<T>> {};
template <class F>
struct UnboxedRep<platform::FunPtr<F>> : BytesRep<platform::FunPtr<F>> {};
template <class T>
struct UnboxedRep<platform::StablePtr<T>> : BytesRep<platform::StablePtr<T>> {};

// One bit of a 64-bit word per element.
template <>
struct UnboxedRep<bool> : std::true_type {
  static platform::Word loadWord(const platform::Word8* base, platform::Int k) {
    platform::Word w;
    std::memcpy(&w, base + bOOL_INDEX(k) * 8, 8);
    return w;
  }
  static void storeWord(platform::Word8* base, platform::Int k, platform::Word w) {
    ::new (static_cast<void*>(base + bOOL_INDEX(k) * 8)) platform::Word(w);
  }
  static bool load(const platform::Word8* base, platform::Int k) {
    return (loadWord(base, k) & bOOL_BIT(k)) != 0;
  }
  static void store(platform::Word8* base, platform::Int k, bool x) {
    platform::Word w = loadWord(base, k);
    storeWord(base, k, x ? (w | bOOL_BIT(k)) : (w & bOOL_NOT_BIT(k)));
  }
};

}  // namespace detail

// The 17 unboxed element types: bool, Char, Int (= Int64), Word (= Word64), Float, Double, the
// fixed-width integers, and `platform::Ptr`, `FunPtr` and `StablePtr` of any type.
template <class E>
concept Unboxed = detail::UnboxedRep<E>::value;

namespace detail {

// The byte size of n elements of E, with the overflow check of its width.
template <Unboxed E>
platform::Int byteSize(platform::Int n) {
  if constexpr (std::is_same_v<E, bool>) {
    return bOOL_SCALE(n);
  } else if constexpr (UnboxedRep<E>::width == 1) {
    return n;
  } else if constexpr (UnboxedRep<E>::width == 2) {
    return scale2(n);
  } else if constexpr (UnboxedRep<E>::width == 4) {
    return fLOAT_SCALE(n);
  } else {
    static_assert(UnboxedRep<E>::width == 8);
    return dOUBLE_SCALE(n);
  }
}

template <Unboxed E>
E load(const platform::Word8* base, platform::Int k) {
  return UnboxedRep<E>::load(base, k);
}
template <Unboxed E>
void store(platform::Word8* base, platform::Int k, const E& x) {
  UnboxedRep<E>::store(base, k, x);
}

// Stores e at offsets 0 to n - 1 (for bool: fills the whole buffer with e's byte).
template <Unboxed E>
void fillElements(platform::MutableByteArray& buf, platform::Int n, const E& e) {
  if constexpr (std::is_same_v<E, bool>) {
    std::memset(buf.data(), e ? 0xFF : 0x00, static_cast<std::size_t>(buf.size()));
  } else {
    platform::Word8* d = buf.data();
    for (platform::Int k = 0; k < n; ++k) store<E>(d, k, e);
  }
}

// Clears the bits of the last word past element n - 1, which byte copies carry over.
inline void clearBoolTail(platform::Word8* base, platform::Int n) {
  if (n <= 0 || n % 64 == 0) return;
  platform::Int k = n - 1;
  platform::Word w = UnboxedRep<bool>::loadWord(base, k);
  UnboxedRep<bool>::storeWord(base, k, w & (bOOL_BIT(k) | (bOOL_BIT(k) - 1)));
}

}  // namespace detail

// A new `STUArray` over bounds b with a fresh buffer of sizeFn(n) bytes, not initialised, n
// being the range size. A negative range size fails with "Negative range size" before anything
// is allocated, so that it never reaches the size rule as a meaningless byte count.
template <class E, class S, class I, class F>
[[nodiscard]] STUArray<S, I, E> unsafeNewArraySTUArray_(platform::STThread<S>,
                                                        const std::pair<I, I>& b, F&& sizeFn) {
  platform::Int n = platform::rangeSize(b);
  if (n < 0) detail::negRange();
  platform::Int size = sizeFn(n);
  return STUArray<S, I, E>(b.first, b.second, n, platform::newByteArray(size));
}

// ---- MArray of STUArray -------------------------------------------------------------------------

template <class S, Unboxed E>
struct MArray<STUArrayK<S>, E, platform::STThread<S>> {
  using Computation = platform::STThread<S>;

  template <class I>
  static std::pair<I, I> getBounds(Computation, const STUArray<S, I, E>& a) {
    return {a.lower, a.upper};
  }
  template <class I>
  static platform::Int getNumElements(Computation, const STUArray<S, I, E>& a) {
    return a.count;
  }
  // Every element e; "Negative range size" or the overflow failure before anything is
  // allocated. bool fills the whole buffer, including the bits past the last element.
  template <class I>
  static STUArray<S, I, E> newArray(Computation, const std::pair<I, I>& b, const E& e) {
    platform::Int n = platform::rangeSize(b);
    if (n < 0) detail::negRange();
    platform::MutableByteArray buf = platform::newByteArray(detail::byteSize<E>(n));
    detail::fillElements<E>(buf, n, e);
    return STUArray<S, I, E>(b.first, b.second, n, std::move(buf));
  }
  // Every element zero (all bits clear: 0, +0.0, code point 0, the null address, false).
  template <class I>
  static STUArray<S, I, E> newArray_(Computation, const std::pair<I, I>& b) {
    platform::Int n = platform::rangeSize(b);
    if (n < 0) detail::negRange();
    platform::MutableByteArray buf = platform::newZeroedByteArray(detail::byteSize<E>(n));
    return STUArray<S, I, E>(b.first, b.second, n, std::move(buf));
  }
  template <class I>
  static STUArray<S, I, E> unsafeNewArray_(Computation st, const std::pair<I, I>& b) {
    return unsafeNewArraySTUArray_<E>(st, b, &detail::byteSize<E>);
  }
  template <class I>
  static E unsafeRead(Computation, const STUArray<S, I, E>& a, platform::Int k) {
    return detail::load<E>(a.contents.data(), k);
  }
  template <class I>
  static void unsafeWrite(Computation, const STUArray<S, I, E>& a, platform::Int k, const E& e) {
    detail::store<E>(a.contents.data(), k, e);
  }
};

// ---- IArray of UArray ---------------------------------------------------------------------------

// Each builder allocates one buffer of the final size, initialises all of it, applies the pairs
// in order and hands the buffer to the result without copying.
template <Unboxed E>
struct IArray<UArrayK, E> {
  template <class I>
  static std::pair<I, I> bounds(const UArray<I, E>& a) {
    return {a.lower, a.upper};
  }
  template <class I>
  static platform::Int numElements(const UArray<I, E>& a) {
    return a.count;
  }
  template <class I>
  static E unsafeAt(const UArray<I, E>& a, platform::Int k) {
    return detail::load<E>(a.contents.data(), k);
  }

  // Positions that no pair names hold zero; a later pair for an offset wins. Pairs at any
  // offsets start from a zeroed buffer, whose untouched pages cost no memory.
  template <class I, class R>
  static UArray<I, E> unsafeArray(const std::pair<I, I>& b, R&& pairs) {
    platform::Int n = platform::rangeSize(b);
    if (n < 0) detail::negRange();
    platform::Int size = detail::byteSize<E>(n);
    if constexpr (detail::IsNumberedElems<std::remove_cvref_t<R>>::value &&
                  !std::is_same_v<E, bool>) {
      // Offsets 0, 1, ... in order: store the elements, then zero what they leave.
      platform::MutableByteArray buf = platform::newByteArray(size);
      platform::Word8* d = buf.data();
      auto& list = pairs.list();
      auto it = std::ranges::begin(list);
      auto end = std::ranges::end(list);
      platform::Int k = 0;
      for (; k < n && it != end; ++k, ++it) detail::store<E>(d, k, E(*it));
      std::memset(d + k * detail::UnboxedRep<E>::width, 0,
                  static_cast<std::size_t>(size - k * detail::UnboxedRep<E>::width));
      return UArray<I, E>(b.first, b.second, n, platform::unsafeFreezeByteArray(buf));
    } else {
      platform::MutableByteArray buf = platform::newZeroedByteArray(size);
      platform::Word8* d = buf.data();
      for (auto&& p : pairs) detail::store<E>(d, static_cast<platform::Int>(p.first), E(p.second));
      return UArray<I, E>(b.first, b.second, n, platform::unsafeFreezeByteArray(buf));
    }
  }

  // `init` everywhere (for bool: a byte fill of the whole buffer), then f(current, v) for each
  // pair in order.
  template <class I, class F, class R>
  static UArray<I, E> unsafeAccumArray(F&& f, const E& init, const std::pair<I, I>& b, R&& pairs) {
    platform::Int n = platform::rangeSize(b);
    if (n < 0) detail::negRange();
    platform::MutableByteArray buf = platform::newByteArray(detail::byteSize<E>(n));
    detail::fillElements<E>(buf, n, init);
    platform::Word8* d = buf.data();
    for (auto&& p : pairs) {
      auto k = static_cast<platform::Int>(p.first);
      E next = f(detail::load<E>(d, k), p.second);
      detail::store<E>(d, k, next);
    }
    return UArray<I, E>(b.first, b.second, n, platform::unsafeFreezeByteArray(buf));
  }

  // A copy of the whole buffer with the element of each pair stored, in order.
  template <class I, class R>
  static UArray<I, E> unsafeReplace(const UArray<I, E>& a, R&& pairs) {
    platform::MutableByteArray buf = copyContents(a);
    platform::Word8* d = buf.data();
    for (auto&& p : pairs) detail::store<E>(d, static_cast<platform::Int>(p.first), E(p.second));
    return UArray<I, E>(a.lower, a.upper, a.count, platform::unsafeFreezeByteArray(buf));
  }

  // A copy of the whole buffer with f(current, v) stored for each pair, in order.
  template <class I, class F, class R>
  static UArray<I, E> unsafeAccum(F&& f, const UArray<I, E>& a, R&& pairs) {
    platform::MutableByteArray buf = copyContents(a);
    platform::Word8* d = buf.data();
    for (auto&& p : pairs) {
      auto k = static_cast<platform::Int>(p.first);
      E next = f(detail::load<E>(d, k), p.second);
      detail::store<E>(d, k, next);
    }
    return UArray<I, E>(a.lower, a.upper, a.count, platform::unsafeFreezeByteArray(buf));
  }

 private:
  template <class I>
  static platform::MutableByteArray copyContents(const UArray<I, E>& a) {
    platform::MutableByteArray buf = platform::newByteArray(a.contents.size());
    std::memcpy(buf.data(), a.contents.data(), static_cast<std::size_t>(a.contents.size()));
    return buf;
  }
};

// ---- Generic unboxed builders in the state thread -----------------------------------------------

// The `UArray` over the same buffer as m, without a copy; m must not be written afterwards.
template <class S, class I, class E>
[[nodiscard]] UArray<I, E> unsafeFreezeSTUArray(platform::STThread<S>, const STUArray<S, I, E>& m) {
  return UArray<I, E>(m.lower, m.upper, m.count, platform::unsafeFreezeByteArray(m.contents));
}

// A `UArray` over bounds b built through the `STUArray` operations of E: every element `def`,
// then the pairs' elements written in order.
template <class S, class I, class E, class R>
[[nodiscard]] UArray<I, E> unsafeArrayUArray(platform::STThread<S> st, const std::pair<I, I>& b,
                                             R&& pairs, const E& def) {
  auto m = newArray<STUArray<S, I, E>>(st, b, def);
  for (auto&& p : pairs) unsafeWrite(st, m, static_cast<platform::Int>(p.first), E(p.second));
  return unsafeFreezeSTUArray(st, m);
}

// The same with `init` everywhere and f(current, v) written for each pair, in order.
template <class S, class I, class E, class F, class R>
[[nodiscard]] UArray<I, E> unsafeAccumArrayUArray(platform::STThread<S> st, F&& f, const E& init,
                                                  const std::pair<I, I>& b, R&& pairs) {
  auto m = newArray<STUArray<S, I, E>>(st, b, init);
  for (auto&& p : pairs) {
    auto k = static_cast<platform::Int>(p.first);
    E old = unsafeRead(st, m, k);
    unsafeWrite(st, m, k, E(f(old, p.second)));
  }
  return unsafeFreezeSTUArray(st, m);
}

// A copy of a's whole buffer, the element of each pair written in order through `STUArray`.
template <class S, class I, class E, class R>
[[nodiscard]] UArray<I, E> unsafeReplaceUArray(platform::STThread<S> st, const UArray<I, E>& a,
                                               R&& pairs) {
  platform::MutableByteArray buf = platform::newByteArray(a.contents.size());
  std::memcpy(buf.data(), a.contents.data(), static_cast<std::size_t>(a.contents.size()));
  STUArray<S, I, E> m(a.lower, a.upper, a.count, std::move(buf));
  for (auto&& p : pairs) unsafeWrite(st, m, static_cast<platform::Int>(p.first), E(p.second));
  return unsafeFreezeSTUArray(st, m);
}

// The same with f(current, v) written for each pair, in order.
template <class S, class F, class I, class E, class R>
[[nodiscard]] UArray<I, E> unsafeAccumUArray(platform::STThread<S> st, F&& f, const UArray<I, E>& a,
                                             R&& pairs) {
  platform::MutableByteArray buf = platform::newByteArray(a.contents.size());
  std::memcpy(buf.data(), a.contents.data(), static_cast<std::size_t>(a.contents.size()));
  STUArray<S, I, E> m(a.lower, a.upper, a.count, std::move(buf));
  for (auto&& p : pairs) {
    auto k = static_cast<platform::Int>(p.first);
    E old = unsafeRead(st, m, k);
    unsafeWrite(st, m, k, E(f(old, p.second)));
  }
  return unsafeFreezeSTUArray(st, m);
}

// A new `STUArray` over bounds b holding the list's elements (as `newListArray` fills).
template <class S, class I, class R>
[[nodiscard]] auto listUArrayST(platform::STThread<S> st, const std::pair<I, I>& b, R&& list) {
  using E = std::decay_t<std::ranges::range_value_t<R>>;
  return newListArray<STUArray<S, I, E>>(st, b, std::forward<R>(list));
}

// ---- Byte copies and in-place conversions -------------------------------------------------------

// `memcpy` of n bytes from the start of src to the start of dst; gives dst's contents.
inline platform::Ptr<void> memcpy_freeze(const platform::MutableByteArray& dst,
                                         const platform::MutableByteArray& src, std::size_t n) {
  return platform::Ptr<void>(std::memcpy(dst.data(), src.data(), n));
}
inline platform::Ptr<void> memcpy_thaw(const platform::MutableByteArray& dst,
                                       const platform::ByteArray& src, std::size_t n) {
  return platform::Ptr<void>(std::memcpy(dst.data(), src.data(), n));
}

namespace detail {

template <class Buf>
platform::MutableByteArray copyBuffer(const Buf& src) {
  platform::MutableByteArray dst = platform::newByteArray(src.size());
  std::memcpy(dst.data(), src.data(), static_cast<std::size_t>(src.size()));
  return dst;
}

}  // namespace detail

// A new `STUArray` with a copy of a's whole buffer (its recorded length).
template <class S, class I, class E>
[[nodiscard]] STUArray<S, I, E> thawSTUArray(platform::STThread<S>, const UArray<I, E>& a) {
  return STUArray<S, I, E>(a.lower, a.upper, a.count, detail::copyBuffer(a.contents));
}
// A new `UArray` with a copy of m's whole buffer (its recorded length).
template <class S, class I, class E>
[[nodiscard]] UArray<I, E> freezeSTUArray(platform::STThread<S>, const STUArray<S, I, E>& m) {
  return UArray<I, E>(m.lower, m.upper, m.count,
                      platform::unsafeFreezeByteArray(detail::copyBuffer(m.contents)));
}
// An `STUArray` over a's own buffer: writes through it show through a.
template <class S, class I, class E>
[[nodiscard]] STUArray<S, I, E> unsafeThawSTUArray(platform::STThread<S>, const UArray<I, E>& a) {
  return STUArray<S, I, E>(a.lower, a.upper, a.count, platform::unsafeThawByteArray(a.contents));
}
// The same record with element type E2: bounds, count and buffer unchanged, the bytes read at
// E2's width. Every offset used through the result must lie inside the buffer: the caller's part.
template <class E2, class S, class I, class E>
[[nodiscard]] STUArray<S, I, E2> castSTUArray(platform::STThread<S>, const STUArray<S, I, E>& m) {
  return STUArray<S, I, E2>(m.lower, m.upper, m.count, m.contents);
}

// Boxed arrays of the I/O computation: a copy of the element slots, or the same storage.
template <class I, class E>
[[nodiscard]] IOArray<I, E> thawIOArray(const Array<I, E>& a) {
  return a.template thaw<platform::RealWorld>();
}
template <class I, class E>
[[nodiscard]] IOArray<I, E> unsafeThawIOArray(const Array<I, E>& a) {
  return a.template unsafeThaw<platform::RealWorld>();
}
template <class I, class E>
[[nodiscard]] Array<I, E> freezeIOArray(const IOArray<I, E>& m) {
  return m.freeze();
}
template <class I, class E>
[[nodiscard]] Array<I, E> unsafeFreezeIOArray(const IOArray<I, E>& m) {
  return m.unsafeFreeze();
}

namespace detail {

// Whether an unboxed buffer holds exactly the elements of its bounds, so that a byte copy gives
// what an element-by-element copy would.
template <class E, class I, class Buf>
bool wellFormed(const std::pair<I, I>& b, platform::Int count, const Buf& buf) {
  return count >= 0 && count == platform::rangeSize(b) && buf.size() == byteSize<E>(count);
}

// Generic freeze and thaw between `STUArray` and `UArray` of one element type copy the bytes.
template <class I, class E, class S>
struct FastCopy<UArray<I, E>, STUArray<S, I, E>> : std::true_type {
  template <class M>
  static UArray<I, E> run(M st, const STUArray<S, I, E>& m) {
    if (!wellFormed<E>(std::pair<I, I>(m.lower, m.upper), m.count, m.contents)) {
      return freezeByElements<UArray<I, E>>(st, m);
    }
    platform::MutableByteArray buf = copyBuffer(m.contents);
    if constexpr (std::is_same_v<E, bool>) clearBoolTail(buf.data(), m.count);
    return UArray<I, E>(m.lower, m.upper, m.count, platform::unsafeFreezeByteArray(buf));
  }
};
template <class S, class I, class E>
struct FastCopy<STUArray<S, I, E>, UArray<I, E>> : std::true_type {
  template <class M>
  static STUArray<S, I, E> run(M st, const UArray<I, E>& a) {
    if (!wellFormed<E>(std::pair<I, I>(a.lower, a.upper), a.count, a.contents)) {
      return thawByElements<STUArray<S, I, E>>(st, a);
    }
    platform::MutableByteArray buf = copyBuffer(a.contents);
    if constexpr (std::is_same_v<E, bool>) clearBoolTail(buf.data(), a.count);
    return STUArray<S, I, E>(a.lower, a.upper, a.count, std::move(buf));
  }
};

}  // namespace detail

}  // namespace data_array_base
}  // namespace foundry
