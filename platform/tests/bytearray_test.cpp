/*
 * Checks how raw byte blocks are allocated, shared and released. Mutable and frozen handles refer
 * to one counted block, so freezing and thawing change the type of the handle and leave the bytes
 * where they are. The block lives until its last handle goes, which the later tests check by
 * dropping or reassigning handles while another still reads.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <platform/bytes/bytearray.hpp>

#include "expect_throw.hpp"

namespace foundry::bytearray_test {

using namespace platform;

TEST(ByteArray, ExactSizeAlignedContents) {
  for (Int n : {0, 1, 7, 8, 4096, 1 << 20}) {
    SCOPED_TRACE(n);
    MutableByteArray m = newByteArray(n);
    EXPECT_EQ(m.size(), n);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m.data()) % 16, 0u);
    EXPECT_FALSE(m.isPinned());
  }
  EXPECT_TRUE(newPinnedByteArray(3).isPinned());
}

TEST(ByteArray, ZeroedBuffersReadZeroEverywhere) {
  for (Int n : {0, 1, 100, 1 << 22}) {
    SCOPED_TRACE(n);
    MutableByteArray m = newZeroedByteArray(n);
    EXPECT_EQ(m.size(), n);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m.data()) % 16, 0u);
    Int nonzero = 0;
    // Summing the mismatches gives a single check per size instead of up to 4194304 of them.
    for (Int k = 0; k < n; ++k) nonzero += m.data()[k] != 0;
    EXPECT_EQ(nonzero, 0);
  }
}

TEST(ByteArray, FreezeAndThawInPlaceShareTheBlock) {
  MutableByteArray m = newByteArray(4);
  std::memset(m.data(), 0, 4);
  ByteArray b = unsafeFreezeByteArray(m);
  // Written after the freeze, so reading 9 through b shows that freezing made no copy.
  m.data()[2] = 9;
  EXPECT_EQ(b.data()[2], 9);
  MutableByteArray t = unsafeThawByteArray(b);
  EXPECT_TRUE(sameMutableByteArray(m, t));
  EXPECT_FALSE(sameMutableByteArray(m, newByteArray(4)));
  EXPECT_TRUE(sameByteArray(b, unsafeFreezeByteArray(t)));
}

TEST(ByteArray, BlockOutlivesTheHandleItCameFrom) {
  ByteArray b = [] {
    MutableByteArray m = newByteArray(2);
    m.data()[0] = 5;
    return unsafeFreezeByteArray(m);
  }();
  EXPECT_EQ(b.data()[0], 5);
  MutableByteArray copy = unsafeThawByteArray(b);
  copy = newByteArray(1);  // reassigning drops one reference only
  EXPECT_EQ(b.data()[0], 5);
}

TEST(ByteArray, NegativeSizeFailsBeforeAllocating) {
  EXPECT_THROW_TEXT(newByteArray(-1), ErrorCall, U"newByteArray: negative size");
  EXPECT_THROW_TEXT(newPinnedByteArray(-8), ErrorCall, U"newPinnedByteArray: negative size");
  EXPECT_THROW_TEXT(newZeroedByteArray(-2), ErrorCall, U"newZeroedByteArray: negative size");
}

TEST(KeepAlive, HoldsTheValueWhileTheActionRuns) {
  auto m = std::make_unique<MutableByteArray>(newByteArray(1));
  m->data()[0] = 3;
  Word8* p = m->data();
  int seen = keepAlive(*m, [&] {
    // Destroys the caller's handle in the middle of the action. Reading p afterwards is valid only
    // because keepAlive holds a reference of its own until the action returns.
    m.reset();
    return int{p[0]};
  });
  EXPECT_EQ(seen, 3);
}

}  // namespace foundry::bytearray_test
