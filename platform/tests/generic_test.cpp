/*
 * Exercises the compile-time descriptions of types and several small core types. The macros in
 * shapes describe a record, a sum, a template, an enumeration and a type without constructors, and
 * the first tests read those descriptions back. The later tests cover deep trees, the wrapper
 * monoids, display and failure texts, mutable cells and mapping over two-sided types. Apart from
 * the described types the tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <platform/control/ref.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/version.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/tree.hpp>
#include <platform/reflect/equality.hpp>
#include <platform/reflect/generic.hpp>
#include <platform/system/exit.hpp>

#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry {
namespace generic_test {

namespace p = platform;
using p::Int;

namespace shapes {
struct Point {
  Int x;
  double y;
};
FOUNDRY_GENERIC(Point, x, y);
struct Empty {};
FOUNDRY_GENERIC(Empty);
// A sum is a variant, and the order of its alternatives fixes the constructor indices: Point is 0
// and Empty is 1.
struct Shape : std::variant<Point, Empty> {
  using variant::variant;
};
FOUNDRY_GENERIC_SUM(Shape);
template <class A>
struct Box {
  A value;
};
// The parentheses keep each argument whole for the preprocessor, which would otherwise split a
// parameter list or type at its commas.
FOUNDRY_GENERIC_TEMPLATE((class A), (Box<A>), value);
enum class Colour { Red, Green, Blue };
// The count has to match the enumerators, whose values 0 to 2 serve as the constructor indices.
FOUNDRY_GENERIC_ENUM(Colour, 3);
struct Never {
  Never() = delete;
};
FOUNDRY_GENERIC_EMPTY(Never);
}  // namespace shapes

// A synthetic descriptor: a sum of 65537 field-less constructors, written by hand.
struct Code {
  // Given back as the constructor index as it stands, with no check against the count.
  p::Word64 index;
};

}  // namespace generic_test

// Defines only what the tests read: the kind, the name, the count and the index. There are no
// alternatives to visit. The count of 65537 is one more than 16 bits can number, so a narrower
// type would lose it.
template <>
struct platform::Generic<generic_test::Code> {
  static constexpr bool isSum = true;
  static constexpr std::string_view datatypeName = "Code";
  static constexpr platform::Word64 constructorCount() { return 65537; }
  static platform::Word64 constructorIndex(const generic_test::Code& c) { return c.index; }
};

namespace generic_test {

namespace {

TEST(Generic, RecordsListTheirFieldsInOrder) {
  using G = p::Generic<shapes::Point>;
  static_assert(p::GenericRecord<shapes::Point> && !p::GenericSum<shapes::Point>);
  EXPECT_EQ(G::datatypeName, "Point");
  EXPECT_EQ(G::fieldNames[0], "x");
  EXPECT_EQ(G::fieldNames[1], "y");
  shapes::Point pt{3, 2.5};
  // Comparing addresses shows that fields gives references into pt and not copies.
  EXPECT_EQ(&std::get<1>(G::fields(pt)), &pt.y);
  EXPECT_EQ(G::make(Int{4}, 1.5).x, 4);
  EXPECT_EQ(G::constructorCount(), 1u);
  EXPECT_EQ(p::Generic<shapes::Empty>::fieldCount, 0u);
  shapes::Box<std::string> box{"v"};
  EXPECT_EQ(std::get<0>(p::Generic<shapes::Box<std::string>>::fields(box)), "v");
}

TEST(Generic, SumsKnowTheConstructorPresent) {
  using G = p::Generic<shapes::Shape>;
  EXPECT_EQ(G::constructorCount(), 2u);
  EXPECT_EQ(G::constructorIndex(shapes::Shape(shapes::Empty{})), 1u);
  EXPECT_EQ(G::constructorIndex(shapes::Shape(shapes::Point{1, 2})), 0u);
  // The visitor is instantiated for both alternatives, so it states its return type and picks the
  // branch at compile time; Empty has no x to read.
  EXPECT_EQ(G::visit(shapes::Shape(shapes::Point{7, 0}),
                     [](const auto& alt) -> Int {
                       if constexpr (std::is_same_v<std::decay_t<decltype(alt)>, shapes::Point>)
                         return alt.x;
                       else
                         return -1;
                     }),
            7);
  EXPECT_EQ(G::constructorIndex(G::inject<1>(shapes::Empty{})), 1u);
  EXPECT_EQ(p::Generic<Code>::constructorCount(), 65537u);
  static_assert(p::GenericSum<Code>);
}

TEST(Generic, EnumerationsAreSumsOfFieldlessConstructors) {
  using G = p::Generic<shapes::Colour>;
  static_assert(p::GenericSum<shapes::Colour>);
  // Each enumerator counts as a constructor with no fields, hence one empty tuple apiece. The
  // visitor and inject below deal in the same empty tuples.
  static_assert(
      std::is_same_v<G::alternatives, std::tuple<std::tuple<>, std::tuple<>, std::tuple<>>>);
  EXPECT_EQ(G::datatypeName, "Colour");
  EXPECT_EQ(G::constructorCount(), 3u);
  EXPECT_EQ(G::constructorIndex(shapes::Colour::Blue), 2u);
  EXPECT_EQ(G::inject<1>(std::tuple<>{}), shapes::Colour::Green);
  EXPECT_EQ(G::visit(shapes::Colour::Red, [](const std::tuple<>&) { return 5; }), 5);
}

TEST(Generic, ATypeWithoutConstructorsIsASumOfNone) {
  using G = p::Generic<shapes::Never>;
  static_assert(p::GenericSum<shapes::Never>);
  static_assert(std::tuple_size_v<G::alternatives> == 0);
  EXPECT_EQ(G::constructorCount(), 0u);
  EXPECT_EQ(G::datatypeName, "Never");
}

TEST(Tree, DeepTreesCompareMapAndDieInConstantStack) {
  using T = p::Tree<Int>;
  p::testing::onSmallStack([] {
    // Two separate trees of the same shape, so equality has to go down both of them.
    T a = T::Node(0), b = T::Node(0);
    // Nests a million levels under the first node. Comparing, mapping, flattening and the
    // destruction at the end of the lambda all happen on the small stack.
    for (Int i = 1; i <= 1'000'000; ++i) {
      a = T::Node(i, {a});
      b = T::Node(i, {b});
    }
    EXPECT_TRUE(a == b);
    auto doubled = p::fmap([](Int x) { return 2 * x; }, a);
    EXPECT_EQ(doubled.rootLabel(), 2'000'000);
    EXPECT_FALSE(doubled == a);
    // The labels run from 0 to 1'000'000, both included.
    EXPECT_EQ(p::flatten(a).size(), 1'000'001u);
  });
  T t = T::Node(1, {T::Node(2, {T::Node(4)}), T::Node(3)});
  EXPECT_EQ(p::flatten(t), (std::vector<Int>{1, 2, 4, 3}));
}

TEST(Wrappers, CombineAsTheirMonoids) {
  EXPECT_EQ(p::append(p::Sum<Int>{2}, p::Sum<Int>{3}).getSum, 5);
  EXPECT_EQ(p::mconcat(std::vector<p::Product<Int>>{{2}, {3}, {4}}).getProduct, 24);
  // This First passes over an empty left side, unlike semigroup::First below, which simply keeps
  // its left operand.
  EXPECT_EQ(p::append(p::First<Int>{p::Nothing}, p::First<Int>{p::Just(Int{4})}).getFirst,
            p::Just(Int{4}));
  EXPECT_EQ(p::append(p::Last<Int>{p::Just(Int{1})}, p::Last<Int>{p::Nothing}).getLast,
            p::Just(Int{1}));
  EXPECT_EQ(p::append(p::semigroup::First<Int>{1}, p::semigroup::First<Int>{2}).getFirst, 1);
  EXPECT_EQ(p::append(p::Min<Int>{3}, p::Min<Int>{2}).getMin, 2);
  // Dual swaps the operands, so a joined with b reads ba.
  EXPECT_EQ(p::append(p::Dual<p::String>{U"a"}, p::Dual<p::String>{U"b"}).getDual, U"ba");
  EXPECT_TRUE(p::mconcat(std::vector<p::Any>{{false}, {true}}).getAny);
  EXPECT_FALSE(p::mconcat(std::vector<p::All>{{true}, {false}}).getAll);
  EXPECT_EQ(
      p::append(p::Alt<p::MaybeK, Int>{p::Nothing}, p::Alt<p::MaybeK, Int>{p::Just(Int{9})}).getAlt,
      p::Just(Int{9}));
  // Arg compares by its first part alone; the chars differ and the two are still equal.
  EXPECT_TRUE((p::Arg<Int, char>{1, 'a'} == p::Arg<Int, char>{1, 'b'}));
  EXPECT_TRUE(p::Down<Int>{1} < p::Down<Int>{0});
  // A negative number stands bare in a record field but needs parentheses as a constructor's
  // argument, as the Arg line shows.
  EXPECT_EQ(p::show(p::Sum<Int>{-1}), U"Sum {getSum = -1}");
  EXPECT_EQ(p::show(p::Arg<Int, Int>{1, -2}), U"Arg 1 (-2)");
}

TEST(Records, DisplayAndFail) {
  EXPECT_EQ(p::show(p::Version{{1, 2}, {}}), U"Version {versionBranch = [1,2], versionTags = []}");
  EXPECT_EQ(p::showVersion(p::Version{{1, 2, 3}, {U"beta"}}), U"1.2.3-beta");
  EXPECT_EQ(p::show(p::NonEmpty<Int>(1, {2, 3})), U"1 :| [2,3]");
  constexpr p::SrcLoc site{"pkg", "M", "src/M", 7, 3, 7, 11};
  EXPECT_THROW_TEXT(p::NonEmpty<Int>::fromList({}, site), p::ErrorCall,
                    U"NonEmpty.fromList: empty list\nCallStack (from HasCallStack):\n"
                    U"  fromList, called at src/M:7:3 in pkg:M");
  EXPECT_EQ(p::show(p::ExitFailure(3)), U"ExitFailure 3");
  EXPECT_EQ(p::show(p::ExitSuccess), U"ExitSuccess");
  EXPECT_EQ(p::show(p::Const<Int, char>{-1}), U"Const (-1)");
}

TEST(References, ShareOneCell) {
  auto r = p::newIORef(Int{1});
  // Copying a reference copies access to the cell and not its content, so the change made through
  // r is seen through same.
  auto same = r;
  p::modifyIORef(r, [](Int x) { return x + 1; });
  EXPECT_EQ(p::readIORef(same), 2);
  // The pair holds the new content first and the answer second: from 2 the cell becomes 20 and the
  // call returns 2.
  EXPECT_EQ(p::atomicModifyIORef(r, [](Int x) { return std::pair(x * 10, x); }), 2);
  EXPECT_EQ(p::readIORef(r), 20);
  // References are equal when they are the same cell; a new cell holding the same 20 differs.
  EXPECT_FALSE(r == p::newIORef(Int{20}));
  Int n = p::runST([](auto st) {
    auto s = p::newSTRef(st, Int{5});
    p::modifySTRef(st, s, [](Int x) { return x * 3; });
    return p::readSTRef(st, s);
  });
  EXPECT_EQ(n, 15);
  EXPECT_EQ(p::castWith(p::Refl<Int>(), Int{3}), 3);
}

TEST(Bifunctor, MapsBothSides) {
  EXPECT_EQ(p::bimap([](Int x) { return x + 1; }, [](char c) { return c == 'a'; },
                     std::pair<Int, char>{1, 'a'}),
            (std::pair<Int, bool>{2, true}));
  EXPECT_EQ(p::second([](Int x) { return -x; }, p::Either<char, Int>(p::Right(Int{3}))),
            (p::Either<char, Int>(p::Right(Int{-3}))));
  // In a triple the mapped part is the middle one, 1 * 2 = 2; the leading char is left alone.
  EXPECT_EQ(p::first([](Int x) { return x * 2; }, std::tuple<char, Int, Int>{'x', 1, 2}),
            (std::tuple<char, Int, Int>{'x', 2, 2}));
  // The constant is the first parameter of Const, so here first does change the held value.
  auto c = p::first([](Int x) { return x + 1; }, p::Const<Int, char>{1});
  EXPECT_EQ(c.getConst, 2);
}

}  // namespace

}  // namespace generic_test
}  // namespace foundry
