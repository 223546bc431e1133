/*
 * Exercises arrays whose elements live in raw memory and are stored and loaded through the element
 * type's Storable instance. Two local element types help: Logged records the position of each
 * store, which shows the fill order and that some makers store nothing, and Wide takes 24 bytes,
 * which gives the overflow limit a scale that is no power of two. Other tests reach the same
 * memory both through array operations and through a raw pointer or the caller's own vector.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "Data/Array/Storable.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry {
namespace storable_array_test {

using namespace data_array_storable;
using namespace fixture;
using platform::ErrorCall;
using platform::Ptr;

namespace {

constexpr auto io = platform::ioContext;

// An element that logs the positions it is stored at into `stores` (not stored itself).
struct Logged {
  Int v;
  // Not owned: the vector must outlive every store of a value that points to it. Null turns the
  // logging off.
  std::vector<Int>* stores = nullptr;
  // Compares v alone, since a value read back has a null `stores` and must still equal the one
  // written.
  friend bool operator==(const Logged& a, const Logged& b) { return a.v == b.v; }
};

// An element of 24 bytes, for the size rule.
struct Wide {
  Int a, b, c;
};

}  // namespace

}  // namespace storable_array_test

// This specialization must be declared before a StorableArray of Logged is first used, and it has
// to sit in a namespace that encloses platform, so the test namespace is closed and reopened
// around it.
template <>
struct platform::Storable<storable_array_test::Logged> {
  // Covers the Int v alone, while a Logged in memory also has its pointer. Elements therefore lie
  // 8 bytes apart, and both accessors cast to Ptr<Int> so that k counts Ints.
  static constexpr Int sizeOf() { return 8; }
  static constexpr Int alignment() { return 8; }
  static storable_array_test::Logged peekElemOff(Ptr<storable_array_test::Logged> p, Int k) {
    return {platform::peekElemOff(platform::castPtr<Int>(p), k)};
  }
  static void pokeElemOff(Ptr<storable_array_test::Logged> p, Int k,
                          const storable_array_test::Logged& x) {
    if (x.stores != nullptr) x.stores->push_back(k);
    platform::pokeElemOff(platform::castPtr<Int>(p), k, x.v);
  }
};
template <>
struct platform::Storable<storable_array_test::Wide>
    : platform::BitwiseStorable<storable_array_test::Wide> {};

namespace storable_array_test {

TEST(StorableArray, NewArrayStoresInIncreasingOrder) {
  std::vector<Int> stores;
  auto a = newArray<StorableArray<Int, Logged>>(io, B{0, 2}, Logged{4, &stores});
  EXPECT_EQ(stores, (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(readArray(io, a, 2), Logged{4});
  stores.clear();
  auto e = newArray<StorableArray<Int, Logged>>(io, B{1, 0}, Logged{4, &stores});
  EXPECT_TRUE(stores.empty());
  EXPECT_EQ(getNumElements(io, e), 0);
  auto u = newArray_<StorableArray<Int, Logged>>(io, B{0, 3});
  auto v = data_array_base::unsafeNewArray_<StorableArray<Int, Logged>>(io, B{0, 3});
  // Neither maker without an initial value goes through pokeElemOff.
  EXPECT_TRUE(stores.empty());
  EXPECT_EQ(getBounds(io, u), (B{0, 3}));
  EXPECT_EQ(getNumElements(io, v), 4);
}

TEST(StorableArray, WithStorableArrayHandsOutTheFirstElement) {
  auto a = newListArray<StorableArray<Int, platform::Int32>>(io, B{5, 7},
                                                             std::vector<platform::Int32>{1, 2, 3});
  // The pointer counts from 0 whatever the bounds are: with bounds 5 to 7, p.get()[0] is index 5
  // and p.get()[2] is index 7. The write is seen by readArray at index 7 and by unsafeRead at
  // offset 2.
  platform::Int32 first = withStorableArray(a, [](Ptr<platform::Int32> p) {
    p.get()[2] = 30;
    return p.get()[0];
  });
  EXPECT_EQ(first, 1);
  EXPECT_EQ(readArray(io, a, 7), 30);
  EXPECT_EQ(data_array_base::unsafeRead(io, a, 2), 30);
  touchStorableArray(a);
}

TEST(StorableArray, OverCallerMemoryWithoutAllocating) {
  std::vector<Int> mem(10, 7);
  // This foreign pointer carries no finalizer, so `mem` remains the owner and must outlive the
  // array.
  auto fp = platform::newForeignPtr_(Ptr<Int>(mem.data()));
  auto a = unsafeForeignPtrToStorableArray(fp, B{0, 9});
  EXPECT_EQ(getBounds(io, a), (B{0, 9}));
  EXPECT_EQ(getNumElements(io, a), 10);
  writeArray(io, a, 3, Int{1});
  EXPECT_EQ(mem[3], 1);
  EXPECT_EQ(readArray(io, a, 9), 7);
}

// A byte size past the largest Int is refused before allocating; so is a negative count that
// would meet a negative element size and multiply into a positive one.
TEST(StorableArray, SizesAreCheckedBeforeAllocating) {
  // The largest count whose byte size still fits is max / 24 = 384307168202282325; one more is the
  // first to be refused.
  auto huge = skewed(std::numeric_limits<Int>::max() / 24 + 1);
  EXPECT_THROW_TEXT((newArray_<StorableArray<Skewed, Wide>>(io, huge)), ErrorCall,
                    U"Data.Array.Base.safe_scale: Overflow; scale: 24, n: "
                    U"384307168202282326\nCallStack (from HasCallStack):\n"
                    U"  error, called at Data/Array/Base:1418:20 in gridstore:Data.Array.Base");
  auto b = skewed(-1);
  EXPECT_THROW_TEXT((newArray<StorableArray<Skewed, Int>>(io, b, Int{0})), ErrorCall,
                    U"mallocForeignPtrBytes: negative size");
  EXPECT_THROW_TEXT((data_array_base::unsafeNewArray_<StorableArray<Skewed, Int>>(io, b)),
                    ErrorCall, U"mallocForeignPtrBytes: negative size");
}

}  // namespace storable_array_test
}  // namespace foundry
