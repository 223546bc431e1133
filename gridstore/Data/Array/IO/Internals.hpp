// Data.Array.IO.Internals
//
// The mutable unboxed array of the I/O computation, `IOUArray<I, E>`: an `STUArray` of the
// `RealWorld` state thread in a wrapper that costs nothing. Its `MArray` operations are those of
// `STUArray` (taking `platform::ioContext`), except that `newArray_` leaves the new buffer
// unfilled, like `unsafeNewArray_`. The conversions to and from `UArray` share or copy the buffer.
//
//   namespace platform = foundry::platform;
//   using platform::Int, platform::Word8;
//   using namespace foundry::data_array_base;
//   using foundry::data_array_io_internals::IOUArray;
//   auto io = platform::ioContext;
//   auto m = newArray<IOUArray<Int, Word8>>(io, {0, 3}, Word8{1});
//   writeArray(io, m, 2, Word8{9});
//   UArray<Int, Word8> a = foundry::data_array_io_internals::unsafeFreezeIOUArray(m);
//   at(a, 2);                                                // 9, the same buffer
//
// Thread-safety: any I/O code that holds an array may use it, from several threads too; nothing
// locks, and a `bool` write rewrites its whole 64-bit word, so concurrent writes to one word can
// lose one another.
#pragma once

#include <utility>

#include <platform/control/st.hpp>

#include "Data/Array/Base.hpp"

namespace foundry {
namespace data_array_io_internals {

template <class I, class E>
struct IOUArray {
  data_array_base::STUArray<platform::RealWorld, I, E> stArray;

  // Arrays are equal exactly when they share their buffer.
  friend bool operator==(const IOUArray& a, const IOUArray& b) noexcept {
    return a.stArray == b.stArray;
  }
};

struct IOUArrayK {
  template <class I, class E>
  using of = IOUArray<I, E>;
};

// The same array with element type E2 over the same buffer (see `castSTUArray`).
template <class E2, class I, class E>
[[nodiscard]] IOUArray<I, E2> castIOUArray(const IOUArray<I, E>& a) {
  return {data_array_base::castSTUArray<E2>(platform::ioContext, a.stArray)};
}
// An array over the buffer of the immutable array: its writes show through a.
template <class I, class E>
[[nodiscard]] IOUArray<I, E> unsafeThawIOUArray(const data_array_base::UArray<I, E>& a) {
  return {data_array_base::unsafeThawSTUArray(platform::ioContext, a)};
}
// An array over a copy of a's whole buffer.
template <class I, class E>
[[nodiscard]] IOUArray<I, E> thawIOUArray(const data_array_base::UArray<I, E>& a) {
  return {data_array_base::thawSTUArray(platform::ioContext, a)};
}
// The immutable array over the same buffer, without a copy; m must not be written afterwards.
template <class I, class E>
[[nodiscard]] data_array_base::UArray<I, E> unsafeFreezeIOUArray(const IOUArray<I, E>& m) {
  return data_array_base::unsafeFreezeSTUArray(platform::ioContext, m.stArray);
}

}  // namespace data_array_io_internals

template <class I, class E>
struct platform::KindOf<data_array_io_internals::IOUArray<I, E>> {
  using type = data_array_io_internals::IOUArrayK;
  using value = E;
  using index = I;
};

namespace data_array_base {

template <Unboxed E>
struct MArray<data_array_io_internals::IOUArrayK, E, platform::STThread<platform::RealWorld>> {
  using Computation = platform::STThread<platform::RealWorld>;
  template <class I>
  using A = data_array_io_internals::IOUArray<I, E>;
  using ST = MArray<STUArrayK<platform::RealWorld>, E, Computation>;

  template <class I>
  static std::pair<I, I> getBounds(Computation io, const A<I>& a) {
    return ST::getBounds(io, a.stArray);
  }
  template <class I>
  static platform::Int getNumElements(Computation io, const A<I>& a) {
    return ST::getNumElements(io, a.stArray);
  }
  template <class I>
  static A<I> newArray(Computation io, const std::pair<I, I>& b, const E& e) {
    return {ST::newArray(io, b, e)};
  }
  // Not filled: the same as `unsafeNewArray_`.
  template <class I>
  static A<I> newArray_(Computation io, const std::pair<I, I>& b) {
    return {ST::unsafeNewArray_(io, b)};
  }
  template <class I>
  static A<I> unsafeNewArray_(Computation io, const std::pair<I, I>& b) {
    return {ST::unsafeNewArray_(io, b)};
  }
  template <class I>
  static E unsafeRead(Computation io, const A<I>& a, platform::Int k) {
    return ST::unsafeRead(io, a.stArray, k);
  }
  template <class I>
  static void unsafeWrite(Computation io, const A<I>& a, platform::Int k, const E& e) {
    ST::unsafeWrite(io, a.stArray, k, e);
  }
};

namespace detail {

// Generic freeze and thaw between `IOUArray` and `UArray` copy the bytes, as for `STUArray`.
template <class I, class E>
struct FastCopy<UArray<I, E>, data_array_io_internals::IOUArray<I, E>> : std::true_type {
  template <class M>
  static UArray<I, E> run(M io, const data_array_io_internals::IOUArray<I, E>& m) {
    return FastCopy<UArray<I, E>, STUArray<platform::RealWorld, I, E>>::run(io, m.stArray);
  }
};
template <class I, class E>
struct FastCopy<data_array_io_internals::IOUArray<I, E>, UArray<I, E>> : std::true_type {
  template <class M>
  static data_array_io_internals::IOUArray<I, E> run(M io, const UArray<I, E>& a) {
    if (!wellFormed<E>(std::pair<I, I>(a.lower, a.upper), a.count, a.contents)) {
      return thawByElements<data_array_io_internals::IOUArray<I, E>>(io, a);
    }
    return {FastCopy<STUArray<platform::RealWorld, I, E>, UArray<I, E>>::run(io, a)};
  }
};

}  // namespace detail

}  // namespace data_array_base
}  // namespace foundry
