// The wire forms of rose trees, and a million-deep one read on a small stack.
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::class_trees_test {

namespace {

using cls::dec;
using cls::enc;
using cls::ints;
using fixture::bytes;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::String;
using Tree = platform::Tree<Int>;

TEST(Trees, DepthFirstForm) {
  Tree t = Tree::Node(1, {Tree::Node(2), Tree::Node(3)});
  EXPECT_EQ(enc(t), ints({1, 2, 2, 0, 3, 0}));
  cls::roundTrip(t);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDeep = 100000;  // the sanitizers run a tenth as far in the same time
#else
constexpr int kDeep = 1000000;
#endif

Tree chain(int depth) {
  Tree t = Tree::Node(0);
  for (int i = 1; i < depth; ++i) t = Tree::Node(i, {t});
  return t;
}

TEST(Trees, MillionDeepOnASmallStack) {
  platform::testing::onSmallStack([] {
    const int depth = kDeep;
    Tree t = chain(depth);
    ByteString b = enc(t);
    EXPECT_EQ(b.length(), 16 * depth);
    auto back = data_binary::decode<Tree>(platform::LazyByteString::fromStrict(b));
    EXPECT_TRUE(back == t);
    Tree shallower = chain(depth / 10);
    auto chunked = dec<Tree>(enc(shallower), 7);
    EXPECT_TRUE(chunked.ok);
    EXPECT_TRUE(*chunked.value == shallower);
  });
}

}  // namespace

}  // namespace foundry::class_trees_test
