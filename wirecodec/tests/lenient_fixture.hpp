// Lenient (non-canonical) forms read inside composites: a list element or a pair's second field
// in one chunk is read by the type's in-place reader, in 1-byte chunks by its general reader; both
// must read every lenient form as the value alone does.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::lenient {

using namespace cls::names;

// b, a lenient form of v, read alone, as both elements of a list and after a one-byte field, in
// one chunk and in 1-byte chunks.
template <class T>
void readsEverywhere(const ByteString& b, const T& v) {
  SCOPED_TRACE(hex(b));
  const auto len = static_cast<platform::Int64>(b.length());
  for (std::size_t n : {0, 1}) {
    SCOPED_TRACE(n == 0 ? "one chunk" : "1-byte chunks");
    auto alone = dec<T>(b, n);
    ASSERT_TRUE(alone.ok) << cls::utf8(alone.message);
    EXPECT_TRUE(*alone.value == v);
    EXPECT_EQ(alone.offset, len);
    auto list = dec<std::vector<T>>(enc(Int{2}) + b + b, n);
    ASSERT_TRUE(list.ok) << cls::utf8(list.message);
    EXPECT_TRUE(*list.value == (std::vector<T>{v, v}));
    EXPECT_EQ(list.offset, 8 + 2 * len);
    auto pair = dec<std::pair<Word8, T>>(bytes({7}) + b, n);
    ASSERT_TRUE(pair.ok) << cls::utf8(pair.message);
    EXPECT_EQ(pair.value->first, 7);
    EXPECT_TRUE(pair.value->second == v);
    EXPECT_EQ(pair.offset, 1 + len);
  }
}

// The large form of an Integer (and of a Double's mantissa): any tag but 00, a sign byte, the
// magnitude's count and bytes, least significant first.
inline ByteString large(int tag, int sign, std::initializer_list<int> magnitude) {
  return bytes({tag, sign}) + enc(static_cast<Int>(magnitude.size())) + bytes(magnitude);
}

}  // namespace foundry::lenient
