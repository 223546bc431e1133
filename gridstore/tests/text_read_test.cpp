// The parse of the text form of `UArray`, on Int arrays of Int and of Double.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::text_read_test {

using namespace data_array_base;
using namespace fixture;

namespace {
using IntArray = UArray<Int, Int>;
IntArray ints(B b, std::vector<Int> xs) { return listArray<IntArray>(b, xs); }

// The bytes of this process resident in memory now.
long residentBytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}
}  // namespace

TEST(ReadIArray, PrecedenceAndParentheses) {
  String bare = U"array (0,0) [(0,5)]";
  EXPECT_EQ(platform::readsPrec<IntArray>(10, bare).size(), 1u);
  EXPECT_TRUE(platform::readsPrec<IntArray>(11, bare).empty());
  for (const String& s : {String(U"(array (0,0) [(0,5)])"), String(U"((array (0,0) [(0,5)]))")}) {
    SCOPED_TRACE(platform::utf8(s));
    auto at11 = platform::readsPrec<IntArray>(11, s);
    ASSERT_EQ(at11.size(), 1u);
    EXPECT_EQ(at11[0].first, ints({0, 0}, {5}));
    EXPECT_EQ(platform::readsPrec<IntArray>(10, s).size(), 1u);
  }
}

TEST(ReadIArray, BuildsAsArrayDoes) {
  struct Case {
    const char32_t* text;
    IntArray expect;
  };
  for (const Case& c : {Case{U"array ( 0 , 1 ) [ ( 0 , 4 ) , ( 1 , 6 ) ]", ints({0, 1}, {4, 6})},
                        Case{U"array (0,1) [(1,5)]", ints({0, 1}, {0, 5})},
                        Case{U"array (0,1) [(0,1),(0,2)]", ints({0, 1}, {2, 0})},
                        Case{U"array (1,0) []", ints({1, 0}, {})},
                        Case{U" array (-2,-1) [(-2,-7)]", ints({-2, -1}, {-7, 0})}}) {
    SCOPED_TRACE(platform::utf8(c.text));
    IntArray a = platform::read<IntArray>(c.text);
    EXPECT_EQ(a, c.expect);
    EXPECT_EQ(bounds(a), bounds(c.expect));
  }
}

TEST(ReadIArray, RejectsOtherWordsAndReportsBadAssociations) {
  EXPECT_TRUE(platform::reads<IntArray>(U"arrays (0,0) [(0,5)]").empty());
  EXPECT_TRUE(platform::reads<IntArray>(U"Array (0,0) [(0,5)]").empty());
  EXPECT_TRUE(platform::reads<IntArray>(U"array (0,0)").empty());
  // The array is built when the parse succeeds, so an association out of bounds fails there.
  EXPECT_THROW_TEXT(platform::read<IntArray>(U"array (0,1) [(2,5)]"), platform::ErrorCall,
                    U"Ix{Int}.index: Index (2) out of range ((0,1))");
}

TEST(ReadIArray, ListsOfArrays) {
  auto lists = platform::readList<IntArray>(U"[array (0,0) [(0,1)],array (1,0) []]");
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].first.size(), 2u);
  EXPECT_EQ(platform::show(lists[0].first), U"[array (0,0) [(0,1)],array (1,0) []]");
}

TEST(ReadIArray, DoublesReadBack) {
  auto ds =
      listArray<UArray<Int, platform::Double>>(B{0, 1}, std::vector<platform::Double>{-1.5, 2e10});
  EXPECT_EQ((platform::read<UArray<Int, platform::Double>>(platform::show(ds))), ds);
}

// Bounds in a text name an array of any size; what the reader occupies follows the associations.
TEST(ReadIArray, HostileBoundsCostWhatTheTextLists) {
  // The association is checked before the 8 * 10^17 bytes the bounds name are asked for.
  EXPECT_THROW_TEXT(
      platform::read<IntArray>(U"array (0,99999999999999990) [(99999999999999991,5)]"),
      platform::ErrorCall,
      U"Ix{Int}.index: Index (99999999999999991) out of range ((0,99999999999999990))");

  // 256 MiB of elements, two of them named: the positions no association names stay untouched.
  long before = residentBytes();
  IntArray a = platform::read<IntArray>(U"array (0,33554431) [(7,1),(33554431,2)]");
  EXPECT_LT(residentBytes() - before, 64L << 20);
  EXPECT_EQ(numElements(a), Int{1} << 25);
  EXPECT_EQ(at(a, 7), 1);
  EXPECT_EQ(at(a, 33554431), 2);
  EXPECT_EQ(at(a, 33554430), 0);
}

}  // namespace foundry::text_read_test
