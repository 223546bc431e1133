#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "expect_throw.hpp"
#include "read_fixture.hpp"
#include "read_forms.hpp"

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

// Constructor forms of one name that share their first fields ("C x", "C x y", "C x n"; "D x y",
// "D x y z"), beside "L" and "A" (read two ways, "A1" and "A2"), so that a shared field may have
// several parses. Its value writes the parse out. Shared: as written, the forms of a name next to
// each other; else with all but the first of them behind a mapping, which the choice runs one
// after another.
template <bool Shared>
struct Opts {
  String v;
  friend bool operator==(const Opts&, const Opts&) = default;
};
// "P a", "P a b" and "P a n" of fields that never reach P itself (a is "A", read two ways), so
// that P's reader runs as calls, not as steps of the reading loop.
template <bool Shared>
struct Flat {
  String v;
  friend bool operator==(const Flat&, const Flat&) = default;
};
struct TwoWays {
  String v;
  friend bool operator==(const TwoWays&, const TwoWays&) = default;
};

}  // namespace read_form_test

template <bool Shared>
struct platform::Read<read_form_test::Opts<Shared>> {
  using O = read_form_test::Opts<Shared>;
  static ReadPrec<O> readPrec() {
    auto cat = [](std::u32string_view name, std::initializer_list<String> fields) {
      String out(name);
      out += U"(";
      for (const String& f : fields) out += (out.back() == U'(' ? U"" : U",") + f;
      return O{out + U")"};
    };
    using testing::apart;
    return parens(choice(
        readConstructor<O>(U"L", [] { return O{U"L"}; }),
        readConstructor<O, O>(U"C", [cat](O x) { return cat(U"C1", {x.v}); }),
        apart<Shared>(
            readConstructor<O, O, O>(U"C", [cat](O x, O y) { return cat(U"C2", {x.v, y.v}); })),
        apart<Shared>(readConstructor<O, O, Int>(
            U"C", [cat](O x, Int n) { return cat(U"C3", {x.v, platform::show(n)}); })),
        readConstructor<O>(U"A", [] { return O{U"A1"}; }),
        readConstructor<O, O, O>(U"D", [cat](O x, O y) { return cat(U"D1", {x.v, y.v}); }),
        apart<Shared>(readConstructor<O, O, O, O>(
            U"D", [cat](O x, O y, O z) { return cat(U"D2", {x.v, y.v, z.v}); })),
        readConstructor<O>(U"A", [] { return O{U"A2"}; })));
  }
};

template <>
struct platform::Read<read_form_test::TwoWays> {
  using T = read_form_test::TwoWays;
  static ReadPrec<T> readPrec() {
    return parens(choice(readConstructor<T>(U"A", [] { return T{U"A1"}; }),
                         readConstructor<T>(U"A", [] { return T{U"A2"}; })));
  }
};

template <bool Shared>
struct platform::Read<read_form_test::Flat<Shared>> {
  using F = read_form_test::Flat<Shared>;
  using T = read_form_test::TwoWays;
  static ReadPrec<F> readPrec() {
    using testing::apart;
    return parens(choice(
        readConstructor<F, T>(U"P", [](T a) { return F{U"P1(" + a.v + U")"}; }),
        apart<Shared>(readConstructor<F, T, T>(
            U"P", [](T a, T b) { return F{U"P2(" + a.v + U"," + b.v + U")"}; })),
        apart<Shared>(readConstructor<F, T, Int>(
            U"P", [](T a, Int n) { return F{U"P3(" + a.v + U"," + platform::show(n) + U")"}; }))));
  }
};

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

// Forms of one name that share their first fields read them once; their parses are the
// choice's all the same: every form's in turn, each in the order of the shared fields' parses,
// with the rests of the same lengths, where a shared field has several parses, where the forms'
// own fields may read the same text, and inside parentheses.
TEST(ReadConstructor, FormsSharingTheirFirstFieldsGiveTheChoicesParses) {
  using Shared = std::vector<std::pair<Opts<true>, String>>;
  Shared expected = {{{U"C1(L)"}, U" L"}, {{U"C2(L,L)"}, U""}};
  EXPECT_EQ(reads<Opts<true>>(U"C L L"), expected);
  auto written = [](auto parses) {
    std::vector<std::pair<String, String>> out;
    for (auto& [o, rest] : parses) out.emplace_back(o.v, rest);
    return out;
  };
  const char32_t* pieces[] = {U"C ", U"C ", U"D ", U"P ", U"L ", U"A ", U"(", U"(", U")", U")", U"1 "};
  std::mt19937 gen(5);
  for (int i = 0; i < 4000; ++i) {
    String text;
    for (int n = std::uniform_int_distribution<int>(1, 14)(gen); n > 0; --n)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(gen)];
    if (i % 2 == 1) text = U"P " + text;
    SCOPED_TRACE(s(text));
    for (int d : {0, 11}) {
      EXPECT_EQ(written(readsPrec<Opts<true>>(d, text)), written(readsPrec<Opts<false>>(d, text)));
      EXPECT_EQ(written(readsPrec<Flat<true>>(d, text)), written(readsPrec<Flat<false>>(d, text)));
    }
  }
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
