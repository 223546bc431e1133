#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "expect_throw.hpp"
#include "read_fixture.hpp"

namespace foundry {
namespace read_form_test {

using namespace platform;

// The shape of an array's text form: "grid (lo,hi) [(i,e),...]" at precedence 10.
struct Grid {
  std::pair<Int, Int> bounds;
  std::vector<std::pair<Int, Int>> assocs;
  friend bool operator==(const Grid&, const Grid&) = default;
};
// A recursive type whose reader names itself.
struct Tree {
  std::vector<Tree> kids;  // empty for a leaf
  bool leaf = true;
  friend bool operator==(const Tree&, const Tree&) = default;
};
// A type read the old way, through readsPrec only.
struct Digit {
  int v;
  friend bool operator==(const Digit&, const Digit&) = default;
};

}  // namespace read_form_test

template <>
struct platform::Read<read_form_test::Grid> {
  using Grid = read_form_test::Grid;
  static ReadPrec<Grid> readPrec() {
    return parens(readConstructor<Grid, std::pair<Int, Int>, std::vector<std::pair<Int, Int>>>(
        U"grid", [](std::pair<Int, Int> b, std::vector<std::pair<Int, Int>> as) {
          return Grid{b, std::move(as)};
        }));
  }
};

template <>
struct platform::Read<read_form_test::Tree> {
  using Tree = read_form_test::Tree;
  static ReadPrec<Tree> readPrec() {
    return parens(
        choice(readConstructor<Tree>(U"Leaf", [] { return Tree{}; }),
               readConstructor<Tree, std::vector<Tree>>(
                   U"Node", [](std::vector<Tree> ks) { return Tree{std::move(ks), false}; })));
  }
};

template <>
struct platform::Read<read_form_test::Digit> {
  using Digit = read_form_test::Digit;
  static std::vector<std::pair<Digit, String>> readsPrec(int, std::u32string_view in) {
    std::u32string_view t = in;
    while (!t.empty() && t[0] == U' ') t.remove_prefix(1);
    if (t.empty() || t[0] < U'0' || t[0] > U'9') return {};
    return {{Digit{static_cast<int>(t[0] - U'0')}, String(t.substr(1))}};
  }
};

namespace read_form_test {

// ---- Readers written for a type ---------------------------------------------------------------

TEST(ReadConstructor, PrecedenceAndParentheses) {
  EXPECT_EQ(read<Box>(U"Box 3"), Box{3});
  EXPECT_EQ(read<Box>(U"(Box (-3))"), Box{-3});
  EXPECT_EQ(readMaybe<Box>(U"Box -3"), std::nullopt);
  EXPECT_EQ(readMaybe<Box>(U"Boxes 3"), std::nullopt);
  EXPECT_TRUE(readsPrec<Box>(11, U"Box 3").empty());
  EXPECT_EQ(readsPrec<Box>(11, U"((Box 3))").size(), 1u);
  EXPECT_EQ(read<Maybe<Box>>(U"Just (Box 1)"), Maybe<Box>(Box{1}));
}

TEST(ReadConstructor, ArrayShapedForm) {
  Grid g{{0, 2}, {{0, 1}, {1, 2}, {2, 3}}};
  const char32_t* bare = U"grid (0,2) [(0,1),(1,2),(2,3)]";
  EXPECT_EQ(read<Grid>(bare), g);
  EXPECT_EQ(read<Grid>(U" grid ( 0 , 2 ) [ ( 0 , 1 ) , ( 1 , 2 ) , ( 2 , 3 ) ] "), g);
  EXPECT_EQ(read<Grid>(U"grid (1,0) []"), (Grid{{1, 0}, {}}));
  for (int d : {0, 10, 11}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(readsPrec<Grid>(d, bare).size(), d <= 10 ? 1u : 0u);
    EXPECT_EQ(readsPrec<Grid>(d, U"(grid (0,2) [(0,1),(1,2),(2,3)])").size(), 1u);
    EXPECT_EQ(readsPrec<Grid>(d, U"(((grid (0,2) [(0,1),(1,2),(2,3)])))").size(), 1u);
  }
  EXPECT_EQ(readMaybe<Grid>(U"grids (0,2) []"), std::nullopt);
  EXPECT_EQ(readMaybe<Grid>(U"Grid (0,2) []"), std::nullopt);
  EXPECT_EQ(read<std::vector<Grid>>(U"[grid (0,0) [(0,1)],grid (1,0) []]"),
            (std::vector<Grid>{{{0, 0}, {{0, 1}}}, {{1, 0}, {}}}));
}

TEST(ReadRecord, Form) {
  EXPECT_EQ(read<Point>(U"Point {x = -1, y = True}"), (Point{-1, true}));
  EXPECT_EQ(read<Point>(U" Point{ x=2 ,y=False } "), (Point{2, false}));
  EXPECT_EQ(readsPrec<Point>(11, U"Point {x = 1, y = True}").size(), 1u);
  for (const char32_t* bad :
       {U"Point {y = True, x = 1}", U"Point {x = 1}", U"Point {x = 1, y = True,}",
        U"Point x = 1, y = True", U"Point {x = 1 y = True}"}) {
    SCOPED_TRACE(s(bad));
    EXPECT_EQ(readMaybe<Point>(bad), std::nullopt);
  }
  EXPECT_EQ(read<Maybe<Point>>(U"Just Point {x = 0, y = True}"), Maybe<Point>(Point{0, true}));
}

TEST(ReadRecursive, ReaderMayNameItself) {
  Tree t = read<Tree>(U"Node [Leaf,Node [Leaf],Node []]");
  Tree expected{{Tree{}, Tree{{Tree{}}, false}, Tree{{}, false}}, false};
  EXPECT_EQ(t, expected);
}

TEST(ReadRecursive, NestsToAnyDepth) {
  // Trees of several shapes a few levels deep, each written out from its value, bare and with
  // every node in parentheses.
  Tree leaf{};
  auto nodeOf = [](std::vector<Tree> kids) { return Tree{std::move(kids), false}; };
  auto text = [](auto& self, const Tree& t, bool parenthesised) -> String {
    if (t.leaf) return parenthesised ? U"(Leaf)" : U"Leaf";
    String out = U"Node [";
    for (std::size_t i = 0; i < t.kids.size(); ++i) {
      if (i > 0) out += U",";
      out += self(self, t.kids[i], parenthesised);
    }
    out += U"]";
    return parenthesised ? U"(" + out + U")" : out;
  };
  std::vector<Tree> trees;
  Tree chain = leaf;
  for (int depth = 1; depth <= 6; ++depth) {
    chain = nodeOf({chain});
    trees.push_back(chain);
  }
  Tree full = leaf;
  for (int depth = 1; depth <= 4; ++depth) full = nodeOf({full, nodeOf({}), full});
  trees.push_back(full);
  trees.push_back(nodeOf({leaf, nodeOf({nodeOf({leaf, nodeOf({nodeOf({})})})}), leaf}));
  for (const Tree& t : trees) {
    for (bool parenthesised : {false, true}) {
      String written = text(text, t, parenthesised);
      SCOPED_TRACE(s(written));
      EXPECT_EQ(read<Tree>(written), t);
      EXPECT_EQ(readMaybe<Tree>(written.substr(0, written.size() - 1)), std::nullopt);
    }
  }
}

TEST(ReadsPrecOnly, UsableAsAParser) {
  EXPECT_EQ(read<std::vector<Digit>>(U"[1, 2]"), (std::vector<Digit>{{1}, {2}}));
  EXPECT_EQ(read<Digit>(U" 7 "), Digit{7});
  EXPECT_EQ(readMaybe<Digit>(U"(7)"), std::nullopt);  // its reader takes no parentheses
}

}  // namespace read_form_test
}  // namespace foundry
