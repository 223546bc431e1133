/*
 * Checks typed pointers, function pointers and stable pointers: address arithmetic, casts there
 * and back, and the shown form. The tests use local arrays, a local function and null, and apart
 * from the stable pointer nothing has to be released.
 */
#include <gtest/gtest.h>

#include <platform/bytes/ptr.hpp>
#include <platform/core/show.hpp>

namespace foundry::ptr_test {

using namespace platform;

namespace {
int twice(int x) { return 2 * x; }
}  // namespace

TEST(Ptr, ArithmeticAndCasts) {
  Int xs[3] = {1, 2, 3};
  Ptr<Int> p(xs);
  // Offsets count bytes, not elements: 16 bytes are two 8-byte Ints.
  Ptr<Int> q = plusPtr<Int>(p, 16);
  EXPECT_EQ(q.get(), &xs[2]);
  EXPECT_EQ(minusPtr(q, p), 16);
  EXPECT_EQ(castPtr<Word8>(p).get(), reinterpret_cast<Word8*>(xs));
  EXPECT_LT(p, q);
  EXPECT_EQ(nullPtr<Int>(), Ptr<Int>());
  // Alignment rounds up to the next multiple, and an aligned address stays as it is.
  EXPECT_EQ(alignPtr(plusPtr<Int>(p, 1), 8), plusPtr<Int>(p, 8));
  EXPECT_EQ(alignPtr(p, 8), p);
}

TEST(Ptr, ShowsSixteenHexDigits) {
  EXPECT_EQ(show(nullPtr<void>()), U"0x0000000000000000");
  EXPECT_EQ(show(castPtr<void>(plusPtr<Word8>(nullPtr<Word8>(), 0xabc))), U"0x0000000000000abc");
  EXPECT_EQ(show(nullFunPtr<void()>()), U"0x0000000000000000");
}

TEST(FunPtr, CallsThroughAndCasts) {
  FunPtr<int(int)> f(&twice);
  EXPECT_EQ(f.get()(21), 42);
  FunPtr<int(int)> g = castPtrToFunPtr<int(int)>(castFunPtrToPtr(f));
  EXPECT_EQ(g, f);
  EXPECT_NE(f, nullFunPtr<int(int)>());
}

TEST(StablePtr, KeepsTheValueThroughAnAddress) {
  StablePtr<String> s = newStablePtr(String(U"kept"));
  Ptr<void> raw = castStablePtrToPtr(s);
  StablePtr<String> back = castPtrToStablePtr<String>(raw);
  EXPECT_EQ(back, s);
  EXPECT_EQ(deRefStablePtr(back), U"kept");
  // `back` and `s` hold the same address, so one release ends both and neither may be dereferenced
  // afterwards.
  freeStablePtr(back);
  EXPECT_EQ(StablePtr<String>().address(), 0u);
}

}  // namespace foundry::ptr_test
