/*
 * A single test calls an operation or two through each of several public module headers, so a name
 * that is missing or bound to the wrong operation shows up as a compile error or a wrong value.
 * Each module gets a namespace alias, and some values cross from one to the next: the array built
 * by the ST module is listed through the unboxed one, and the IO array is recast through the
 * unsafe one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Data/Array.hpp"
#include "Data/Array/IArray.hpp"
#include "Data/Array/IO/Safe.hpp"
#include "Data/Array/MArray/Safe.hpp"
#include "Data/Array/ST/Safe.hpp"
#include "Data/Array/Storable/Safe.hpp"
#include "Data/Array/Unboxed.hpp"
#include "Data/Array/Unsafe.hpp"

namespace foundry::modules_test {

namespace {
using B = std::pair<platform::Int, platform::Int>;
using platform::Int;
}  // namespace

// The public modules offer the library's operations under their own names.
TEST(PublicModules, OfferTheOperationsOfTheModulesBelow) {
  namespace da = data_array;
  auto a = da::listArray<da::Array<Int, Int>>(B{0, 2}, std::vector<Int>{1, 2, 3});
  EXPECT_EQ(da::at(a, 1), 2);
  EXPECT_EQ(da::bounds(a), (B{0, 2}));

  namespace du = data_array_unboxed;
  // No pair names index 0, which keeps the initial 0; index 1 becomes 0 + 2 = 2.
  auto u = du::accumArray<du::UArray<Int, Int>>(std::plus<Int>(), 0, B{0, 1},
                                                std::vector<std::pair<Int, Int>>{{1, 2}});
  EXPECT_EQ(du::atMaybe(u, 1), platform::Just(Int{2}));

  namespace ds = data_array_st_safe;
  auto r = ds::runSTUArray([](auto st) {
    auto m =
        ds::newArray<ds::STUArray<platform::StateOf<decltype(st)>, Int, Int>>(st, B{0, 0}, Int{3});
    ds::modifyArray(st, m, 0, [](Int x) { return x + 1; });
    return m;
  });
  EXPECT_EQ(du::elems(r), std::vector<Int>{4});

  namespace dio = data_array_io_safe;
  auto m = dio::newArray<dio::IOUArray<Int, platform::Word32>>(platform::ioContext, B{0, 0},
                                                               platform::Word32{0x01020304});
  // Index 0 of the cast array is the first byte of the 32-bit word, which on a little-endian
  // machine is the lowest one, 0x04.
  auto bytes = data_array_unsafe::castIOUArray<platform::Word8>(m);
  EXPECT_EQ(dio::readArray(platform::ioContext, bytes, 0), 0x04);

  namespace dst = data_array_storable_safe;
  auto s = dst::newArray<dst::StorableArray<Int, Int>>(platform::ioContext, B{0, 1}, Int{6});
  EXPECT_EQ(dst::getElems(platform::ioContext, s), (std::vector<Int>{6, 6}));
}

}  // namespace foundry::modules_test
