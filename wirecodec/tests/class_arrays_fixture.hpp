// Helpers for the tests of the array forms: arrays from lists, boxed arrays compared slot by
// slot, round trips of both kinds, and the array library's failure texts.
#pragma once

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Data/Binary/Arrays.hpp"
#include "class_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::arrays {


using cls::dec;
using cls::enc;
using cls::ints;
using data_array_base::listArray;
using data_array_base::UArray;
using fixture::bytes;
using platform::Array;
using platform::ByteString;
using platform::Char;
using platform::ErrorCall;
using platform::Int;
using platform::String;
using platform::Word16;
using B = std::pair<Int, Int>;
using P = std::pair<Int, Int>;

inline const String bottomText =
    U"MArray: undefined array element\nCallStack (from HasCallStack):\n"
    U"  error, called at Data/Array/Base:823:16 in gridstore:Data.Array.Base";

template <class A, class I, class E>
A build(std::pair<I, I> b, std::vector<E> xs) {
  return listArray<A>(b, xs);
}

// The bounds and, offset by offset, the elements of two boxed arrays agree.
template <class I, class E>
bool same(const Array<I, E>& a, const Array<I, E>& b) {
  if (a.bounds() != b.bounds() || a.numElements() != b.numElements()) return false;
  for (Int k = 0; k < a.numElements(); ++k)
    if (!(a.unsafeAt(k) == b.unsafeAt(k))) return false;
  return true;
}

// x decodes back from its bytes over one chunk and over 1- and 7-byte chunks, consuming exactly
// its bytes; both kinds of array of the same elements have the same bytes.
template <class I, class E>
void roundTripBoth(std::pair<I, I> b, const std::vector<E>& xs) {
  auto boxed = build<Array<I, E>>(b, xs);
  ByteString bytes = enc(boxed);
  if constexpr (data_array_base::Unboxed<E>) {
    auto unboxed = build<UArray<I, E>>(b, xs);
    EXPECT_EQ(enc(unboxed), bytes);
    cls::roundTrip(unboxed);
  }
  for (std::size_t n : {0, 1, 7}) {
    SCOPED_TRACE(n);
    auto o = dec<Array<I, E>>(bytes + fixture::bytes({0xAB}), n);
    ASSERT_TRUE(o.ok) << cls::utf8(o.message);
    EXPECT_TRUE(same(*o.value, boxed));
    EXPECT_EQ(o.offset, static_cast<platform::Int64>(bytes.length()));
  }
}

}  // namespace foundry::arrays
