// Data.Array.Storable.Internals
//
// `StorableArray<I, E>`: a mutable array of the I/O computation whose elements lie in one block of
// pinned memory behind a foreign pointer, loaded and stored through the element type's
// `platform::Storable` implementation, so that foreign code can be handed their address. Any
// storable element type can be held. Its `MArray` operations take `platform::ioContext`;
// `newArray_` leaves the memory unfilled, like `unsafeNewArray_`.
//
//   namespace platform = foundry::platform;
//   using platform::Int, platform::Int32;
//   using namespace foundry::data_array_base;
//   using namespace foundry::data_array_storable_internals;
//   auto io = platform::ioContext;
//   auto a = newArray<StorableArray<Int, Int32>>(io, {0, 2}, Int32{5});
//   withStorableArray(a, [](platform::Ptr<Int32> p) { return p.get()[1] = 9; });
//   readArray(io, a, 1);                                      // 9
//
// Thread-safety: nothing locks; concurrent use of one array, or of the address handed out, is
// ordered by the caller.
#pragma once

#include <limits>
#include <utility>

#include <platform/bytes/bytearray.hpp>
#include <platform/bytes/foreignptr.hpp>
#include <platform/bytes/ptr.hpp>
#include <platform/bytes/storable.hpp>
#include <platform/control/st.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"

namespace foundry {
namespace data_array_storable_internals {

template <class I, class E>
struct StorableArray {
  I lower;
  I upper;
  platform::Int count;
  platform::ForeignPtr<E> contents;

  StorableArray(I l, I u, platform::Int n, platform::ForeignPtr<E> c)
      : lower(std::move(l)), upper(std::move(u)), count(n), contents(std::move(c)) {}
};

struct StorableArrayK {
  template <class I, class E>
  using of = StorableArray<I, E>;
};

// Runs f on the address of the first element, with the memory kept alive until f returns;
// gives f's result. Using the address after that is the caller's concern.
template <class I, class E, class F>
decltype(auto) withStorableArray(const StorableArray<I, E>& a, F&& f) {
  return platform::withForeignPtr(a.contents, std::forward<F>(f));
}

// Keeps the array's memory alive up to this point of the caller.
template <class I, class E>
void touchStorableArray(const StorableArray<I, E>& a) {
  platform::touchForeignPtr(a.contents);
}

// An array over bounds b in the memory behind p, which must hold the elements and stay valid:
// nothing is allocated, copied or checked.
template <class I, class E>
[[nodiscard]] StorableArray<I, E> unsafeForeignPtrToStorableArray(platform::ForeignPtr<E> p,
                                                                  const std::pair<I, I>& b) {
  return StorableArray<I, E>(b.first, b.second, platform::rangeSize(b), std::move(p));
}

namespace detail {

// The block of n elements of E: "mallocForeignPtrBytes: negative size" for a negative count or
// element size, the `safe_scale` overflow failure (with the element size as scale) when the
// byte size exceeds the largest Int; both before anything is allocated.
template <class E>
platform::ForeignPtr<E> allocate(platform::Int n) {
  platform::Int s = platform::sizeOf<E>();
  if (n < 0 || s < 0) platform::negativeSizeError(U"mallocForeignPtrBytes");
  if (s > 0 && n > std::numeric_limits<platform::Int>::max() / s)
    data_array_base::scaleOverflow(s, n);
  return platform::mallocForeignPtrBytes<E>(n * s);
}

}  // namespace detail

}  // namespace data_array_storable_internals

template <class I, class E>
struct platform::KindOf<data_array_storable_internals::StorableArray<I, E>> {
  using type = data_array_storable_internals::StorableArrayK;
  using value = E;
  using index = I;
};

namespace data_array_base {

template <platform::IsStorable E>
struct MArray<data_array_storable_internals::StorableArrayK, E,
              platform::STThread<platform::RealWorld>> {
  using Computation = platform::STThread<platform::RealWorld>;
  template <class I>
  using A = data_array_storable_internals::StorableArray<I, E>;

  template <class I>
  static std::pair<I, I> getBounds(Computation, const A<I>& a) {
    return {a.lower, a.upper};
  }
  template <class I>
  static platform::Int getNumElements(Computation, const A<I>& a) {
    return a.count;
  }
  // Stores e at positions 0 to n - 1 in increasing order.
  template <class I>
  static A<I> newArray(Computation, const std::pair<I, I>& b, const E& e) {
    platform::Int n = platform::rangeSize(b);
    auto fp = data_array_storable_internals::detail::allocate<E>(n);
    platform::Ptr<E> p(fp.get());
    for (platform::Int k = 0; k < n; ++k) platform::pokeElemOff(p, k, e);
    return A<I>(b.first, b.second, n, std::move(fp));
  }
  // Not filled: the same as `unsafeNewArray_`.
  template <class I>
  static A<I> newArray_(Computation io, const std::pair<I, I>& b) {
    return unsafeNewArray_(io, b);
  }
  template <class I>
  static A<I> unsafeNewArray_(Computation, const std::pair<I, I>& b) {
    platform::Int n = platform::rangeSize(b);
    return A<I>(b.first, b.second, n, data_array_storable_internals::detail::allocate<E>(n));
  }
  template <class I>
  static E unsafeRead(Computation, const A<I>& a, platform::Int k) {
    return platform::peekElemOff(platform::Ptr<E>(a.contents.get()), k);
  }
  template <class I>
  static void unsafeWrite(Computation, const A<I>& a, platform::Int k, const E& e) {
    platform::pokeElemOff(platform::Ptr<E>(a.contents.get()), k, e);
  }
};

}  // namespace data_array_base
}  // namespace foundry
