// The text form of immutable arrays.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::text_test {

using namespace data_array_base;
using namespace fixture;

namespace {

// Renders `a` at precedence d by letting showsIArray append to an empty string. The tests use it
// to pick the level at which parentheses appear.
template <class A>
String showAt(int d, const A& a) {
  String out;
  showsIArray(d, a, out);
  return out;
}

}  // namespace

TEST(ShowsIArray, WritesBoundsAndAssociations) {
  // The -8 is written without parentheses, because a component of a pair is not in argument
  // position.
  auto a = listArray<UArray<Int, Int>>(B{0, 2}, std::vector<Int>{7, -8, 9});
  EXPECT_EQ(platform::show(a), U"array (0,2) [(0,7),(1,-8),(2,9)]");
  auto one = listArray<UArray<Int, Int>>(B{0, 0}, std::vector<Int>{5});
  // The text reads as a function application, which has precedence 10: level 10 leaves it bare,
  // while level 11, that of an argument, wraps it.
  EXPECT_EQ(showAt(10, one), U"array (0,0) [(0,5)]");
  EXPECT_EQ(showAt(11, one), U"(array (0,0) [(0,5)])");
  EXPECT_EQ(platform::show(listArray<UArray<Int, Int>>(B{1, 0}, std::vector<Int>{})),
            U"array (1,0) []");
  using P = std::pair<Int, Int>;
  // The bounds and the associations are themselves pairs, so a pair index adds a second level of
  // parentheses.
  auto two = listArray<UArray<P, Int>>({{0, 0}, {0, 1}}, std::vector<Int>{1, 2});
  EXPECT_EQ(platform::show(two), U"array ((0,0),(0,1)) [((0,0),1),((0,1),2)]");
  auto mixed = listArray<UArray<Char, bool>>({U'a', U'b'}, std::vector<bool>{true, false});
  EXPECT_EQ(platform::show(mixed), U"array ('a','b') [('a',True),('b',False)]");
  // Boxed arrays have the same form through the generic operation.
  auto boxed = listArray<Array<Int, String>>(B{0, 0}, std::vector<String>{U"x"});
  EXPECT_EQ(showAt(0, boxed), U"array (0,0) [(0,\"x\")]");
}

TEST(ShowsIArray, ListsOfArrays) {
  std::vector<UArray<Int, Int>> xs{listArray<UArray<Int, Int>>(B{0, 0}, std::vector<Int>{1}),
                                   listArray<UArray<Int, Int>>(B{1, 0}, std::vector<Int>{})};
  EXPECT_EQ(platform::show(xs), U"[array (0,0) [(0,1)],array (1,0) []]");
}

TEST(ShowsIArray, ReadsElementsWithTheIndexCheck) {
  // These bounds yield an offset of 5 for an array of two elements. With no associations to place,
  // unsafeArray succeeds, and the failure arises in show, which checks the offset before it reads;
  // an unchecked read would go past the buffer.
  auto c = unsafeArray<UArray<Crooked, Int>>(crooked(5), std::vector<std::pair<Int, Int>>{});
  EXPECT_THROW_TEXT(platform::show(c), platform::ErrorCall,
                    U"Error in array index; 5 not in range [0..2)\nCallStack (from HasCallStack):\n"
                    U"  error, called at Data/Array/Base:107:31 in gridstore:Data.Array.Base");
}

}  // namespace foundry::text_test
