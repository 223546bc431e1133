// Text.Spellgap.ArrayUtilities
//
// Element access to mutable arrays without a bounds check, and the copy of a character string
// into an unboxed character array indexed from 1.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::text_spellgap_arrayutilities;
//   platform::runST([](auto st) {
//     auto a = stringToArray(st, U"abc", 3);          // bounds (1, 3)
//     auto rd = unsafeReadArrayPrime(st, a);           // bounds fetched once
//     return rd(3);                                   // U'c'
//   });
//
// Indices are not checked: an index outside the array's bounds is the caller's fault. Operations
// take the array's context first and act at once, as gridstore's do.
#pragma once

#include <algorithm>
#include <string_view>
#include <utility>

#include <platform/bytes/bytearray.hpp>
#include <platform/control/st.hpp>
#include <platform/core/base.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"

namespace foundry::text_spellgap_arrayutilities {

// A reader (index -> element) over the bounds fetched now with `getBounds`.
template <class Ctx, class A>
auto unsafeReadArrayPrime(Ctx ctx, const A& a) {
  auto b = data_array_base::getBounds(ctx, a);
  return [ctx, a, b](const data_array_base::ArrayIndex<A>& i) {
    return data_array_base::unsafeRead(ctx, a, platform::unsafeIndex(b, i));
  };
}
// The element at index i (one bounds fetch per call).
template <class Ctx, class A>
auto unsafeReadArray(Ctx ctx, const A& a, const data_array_base::ArrayIndex<A>& i) {
  return unsafeReadArrayPrime(ctx, a)(i);
}
// A writer (index, element) over the bounds fetched now.
template <class Ctx, class A>
auto unsafeWriteArrayPrime(Ctx ctx, const A& a) {
  auto b = data_array_base::getBounds(ctx, a);
  return [ctx, a, b](const data_array_base::ArrayIndex<A>& i, data_array_base::ArrayElem<A> e) {
    data_array_base::unsafeWrite(ctx, a, platform::unsafeIndex(b, i), std::move(e));
  };
}
// Stores e at index i (one bounds fetch per call).
template <class Ctx, class A>
void unsafeWriteArray(Ctx ctx, const A& a, const data_array_base::ArrayIndex<A>& i,
                      data_array_base::ArrayElem<A> e) {
  unsafeWriteArrayPrime(ctx, a)(i, std::move(e));
}

// The characters of s in an array with bounds (1, n) and max(n, 0) elements, code 0 at first,
// character k at index k; characters past index n are not read. Fails with "safe_scale"
// (scale 4) above 2^61 - 1 elements.
template <platform::STContext Ctx>
data_array_base::STUArray<platform::StateOf<Ctx>, platform::Int, platform::Char> stringToArray(
    Ctx, std::u32string_view s, platform::Int n) {
  platform::Int count = n >= 1 ? n : 0;
  platform::Int bytes = data_array_base::fLOAT_SCALE(count);
  data_array_base::STUArray<platform::StateOf<Ctx>, platform::Int, platform::Char> a(
      1, n, count, platform::newZeroedByteArray(bytes));
  platform::Int k = std::min<platform::Int>(count, static_cast<platform::Int>(s.size()));
  if (k > 0) std::copy_n(s.data(), k, reinterpret_cast<platform::Char*>(a.contents.data()));
  return a;
}

}  // namespace foundry::text_spellgap_arrayutilities
