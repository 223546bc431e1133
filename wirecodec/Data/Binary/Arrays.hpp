// Data.Binary.Class, the array forms (include this header to encode arrays; it includes
// Class.hpp): the platform's boxed `Array<I, E>` and gridstore's unboxed `UArray<I, E>`.
//
//   namespace platform = foundry::platform;
//   namespace array_base = foundry::data_array_base;
//   namespace binary_class = foundry::data_binary_class;
//   namespace binary_put = foundry::data_binary_put;
//   using B = std::pair<platform::Int, platform::Int>;
//   auto a = array_base::listArray<array_base::UArray<platform::Int, platform::Int>>(
//       B{0, 2}, std::vector<platform::Int>{10, 20, 30});
//   binary_put::runPut(binary_class::put(a));
//   // 0, 2, the count 3, then 10, 20 and 30: each in 8 bytes, 48 in all
//
// Both kinds have the same bytes: the lower bound, the upper bound (each in the index type's
// form), the range size of the bounds as the element count (8 bytes), then the elements in index
// order. The reader reads the bounds, the count and that many elements, and does not compare the
// count with the range size: extra elements are read and dropped; offsets beyond the elements
// read hold zero (`UArray`) or stay unset (`Array`, where reading one raises "MArray: undefined
// array element").
//
// The array is built when the read completes, so the failures of building it are the decoder's
// then, after the elements: bounds whose range size is negative fail with "Negative range size".
// Bounds whose range reaches more than 64 MiB of slots beyond the elements the input holds fail
// decoding with "array range size too large", before any element is read: a few bytes of input
// never make a huge array.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <platform/control/st.hpp>
#include <platform/data/array.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"
#include "Data/Binary/Class.hpp"

namespace foundry::data_binary_class {

// The failure of bounds whose range reaches far beyond the elements that follow them.
inline constexpr const char32_t* kArrayTooLarge = U"array range size too large";
// The most bytes of array slots that a read may make beyond the elements it holds.
inline constexpr Int kMaxUnfilledArrayBytes = Int{1} << 26;

namespace detail {

// The bounds, the range size as the count, then m elements (offsets 0 to m - 1) by at(k).
template <class I, class E, class At>
Put arrayPut(const std::pair<I, I>& b, Int m, At at) {
  Builder out = platform::appendBuilders(data_binary_put::execPut(Binary<I>::put(b.first)),
                                         data_binary_put::execPut(Binary<I>::put(b.second)));
  Int r = platform::rangeSize(b);
  std::vector<E> xs;
  xs.reserve(static_cast<std::size_t>(std::max<Int>(m, 0)));
  for (Int k = 0; k < m; ++k) xs.push_back(at(k));
  if (r == m) {
    // The count and the elements are the list form of the elements.
    out = platform::appendBuilders(std::move(out),
                                   data_binary_put::execPut(data_binary_class::putList<E>(xs)));
  } else {
    out = platform::appendBuilders(std::move(out), countBuilder(r));
    out = platform::appendBuilders(
        std::move(out), platform::concatBuilders(std::move(xs), [](const E& x) {
          return data_binary_put::execPut(Binary<E>::put(x));
        }));
  }
  return fromBuilder(std::move(out));
}

// n elements (a count already read) by the list reader.
template <class E>
Get<std::vector<E>> elementsGet(Int64 n) {
  Get<E> elem = Binary<E>::get();
  return Get<std::vector<E>>(
      [elem, n](ByteString in, const Kont<std::vector<E>>& ks) -> Result {
        if (const char32_t* fault = countFault<E>(n)) return Result::Fail(std::move(in), fault);
        return listBody<E, VectorSink<E>>(elem, std::move(in), n, nullptr, nullptr, ks);
      });
}

// The bounds, the count and the elements; the array built from them by build(bounds, elements)
// when they are all read. slot is the size of one array slot.
template <class A, class I, class E, std::size_t slot, class Build>
Get<A> arrayGet(Build build) {
  return cached<A>([build] {
    return data_binary_get_internal::bindG(
        Binary<std::pair<I, I>>::get(), [build](std::pair<I, I> b) {
          return data_binary_get_internal::bindG(
              data_binary_get::getInt64be(), [build, b](Int64 n) {
                if (n < 0) return data_binary_get_internal::failG<A>(kNegativeCount);
                Int r = platform::rangeSize(b);
                if (r > n && r - n > kMaxUnfilledArrayBytes / static_cast<Int>(slot))
                  return data_binary_get_internal::failG<A>(kArrayTooLarge);
                // Building the array raises for bounds whose range size is negative: a
                // failure of the decoder, after the elements, never an exception out of it.
                return data_binary_get_internal::bindG(
                    elementsGet<E>(n), [build, b](std::vector<E> xs) -> Get<A> {
                      try {
                        return data_binary_get_internal::pureG(build(b, std::move(xs)));
                      } catch (const platform::ErrorCall& e) {
                        return data_binary_get_internal::failG<A>(e.message());
                      }
                    });
              });
        });
  });
}

}  // namespace detail

// The platform's boxed array. Offsets beyond the elements read stay unset.
template <class I, class E>
  requires(platform::IsIx<I> && IsBinary<I> && IsBinary<E>)
struct Binary<platform::Array<I, E>> {
  using A = platform::Array<I, E>;
  static constexpr Int minBytes = 2 * detail::minBytes<I>() + 8;
  static Put put(const A& a) {
    return detail::arrayPut<I, E>(a.bounds(), a.numElements(),
                                  [&a](Int k) -> const E& { return a.unsafeAt(k); });
  }
  static Get<A> get() {
    return detail::arrayGet<A, I, E, sizeof(std::optional<E>)>(
        [](const std::pair<I, I>& b, std::vector<E> xs) {
          Int r = data_array_base::safeRangeSize(b);
          auto m = data_array_base::newArray_<platform::STArray<platform::RealWorld, I, E>>(
              platform::ioContext, b);
          Int fill = std::min<Int>(r, static_cast<Int>(xs.size()));
          for (Int k = 0; k < fill; ++k) m.unsafeWrite(k, std::move(xs[static_cast<std::size_t>(k)]));
          return m.unsafeFreeze();
        });
  }
};

// gridstore's unboxed array. Offsets beyond the elements read hold zero.
template <class I, class E>
  requires(platform::IsIx<I> && IsBinary<I> && IsBinary<E> && data_array_base::Unboxed<E>)
struct Binary<data_array_base::UArray<I, E>> {
  using A = data_array_base::UArray<I, E>;
  static constexpr Int minBytes = 2 * detail::minBytes<I>() + 8;
  static Put put(const A& a) {
    return detail::arrayPut<I, E>(data_array_base::bounds(a), data_array_base::numElements(a),
                                  [&a](Int k) { return data_array_base::unsafeAt(a, k); });
  }
  static Get<A> get() {
    return detail::arrayGet<A, I, E, sizeof(E)>([](const std::pair<I, I>& b, std::vector<E> xs) {
      (void)data_array_base::safeRangeSize(b);
      return data_array_base::listArray<A>(b, xs);
    });
  }
};

}  // namespace foundry::data_binary_class
