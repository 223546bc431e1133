// `Bifoldable` over pairs, `Either`, `These`, `Const`, `Tagged` and the larger tuples: the values
// each holds, folded from the right, from the left and into a monoid, in the order the value holds
// them, and the laws that tie the three folds and the two-sided mapping together.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include <platform/core/bifoldable.hpp>
#include <platform/core/these.hpp>

namespace foundry::bifoldable_test {

using platform::String;

String text(const char* s) { return platform::fromUtf8(s); }

// A first value v shows as "Lv", a second value c as "Rc".
auto onFirst = [](int v) { return String(U"L") + platform::fromUtf8(std::to_string(v)); };
auto onSecond = [](char c) { return String(U"R") + String(1, static_cast<char32_t>(c)); };

struct Folds {
  String map;    // bifoldMap onFirst onSecond
  String right;  // bifoldr, each step "(" value acc ")"
  String left;   // bifoldl, each step "(" acc value ")"
};

template <class P>
Folds folds(const P& x) {
  Folds r;
  r.map = platform::bifoldMap(onFirst, onSecond, x);
  r.right = platform::bifoldr([](int v, String acc) { return U"(" + onFirst(v) + acc + U")"; },
                              [](char c, String acc) { return U"(" + onSecond(c) + acc + U")"; },
                              String(), x);
  r.left = platform::bifoldl([](String acc, int v) { return U"(" + acc + onFirst(v) + U")"; },
                             [](String acc, char c) { return U"(" + acc + onSecond(c) + U")"; },
                             String(), x);
  return r;
}

// The laws, over the same values: bifoldMap is the right fold of the monoid's append from
// mempty; mapping first and folding is folding with the composed functions; the left fold meets
// the values in the order the right fold does.
template <class P>
void laws(const P& x) {
  String byRight = platform::bifoldr([](int v, String acc) { return platform::mappend(onFirst(v), acc); },
                                     [](char c, String acc) { return platform::mappend(onSecond(c), acc); },
                                     platform::mempty<String>(), x);
  EXPECT_EQ(platform::bifoldMap(onFirst, onSecond, x), byRight);
  auto twice = [](int v) { return 2 * v; };
  auto upper = [](char c) { return static_cast<char>(c - 'a' + 'A'); };
  EXPECT_EQ(platform::bifoldMap(onFirst, onSecond, platform::bimap(twice, upper, x)),
            platform::bifoldMap([&](int v) { return onFirst(twice(v)); }, [&](char c) { return onSecond(upper(c)); }, x));
  String byLeft = platform::bifoldl([](String acc, int v) { return acc + onFirst(v); },
                                    [](String acc, char c) { return acc + onSecond(c); }, String(), x);
  EXPECT_EQ(byLeft, byRight);
}

template <class P>
void check(const char* what, const P& x, const char* map, const char* right, const char* left) {
  SCOPED_TRACE(what);
  Folds r = folds(x);
  EXPECT_EQ(platform::utf8(r.map), map);
  EXPECT_EQ(platform::utf8(r.right), right);
  EXPECT_EQ(platform::utf8(r.left), left);
  laws(x);
}

TEST(Bifoldable, TheValuesEachHoldsInOrder) {
  using E = platform::Either<int, char>;
  using T = platform::These<int, char>;
  check("pair", std::pair<int, char>{1, 'x'}, "L1Rx", "(L1(Rx))", "((L1)Rx)");
  check("Left", E(platform::Left(1)), "L1", "(L1)", "(L1)");
  check("Right", E(platform::Right('x')), "Rx", "(Rx)", "(Rx)");
  check("This", T::This(1), "L1", "(L1)", "(L1)");
  check("That", T::That('x'), "Rx", "(Rx)", "(Rx)");
  check("These", T(1, 'x'), "L1Rx", "(L1(Rx))", "((L1)Rx)");
  check("Const: the held value is a first one", platform::Const<int, char>{1}, "L1", "(L1)", "(L1)");
  check("Tagged: the held value is a second one", platform::Tagged<int, char>{'x'}, "Rx", "(Rx)", "(Rx)");
  check("a triple: its last two components", std::tuple<bool, int, char>{true, 1, 'x'}, "L1Rx", "(L1(Rx))",
        "((L1)Rx)");
  check("a quadruple", std::tuple<double, bool, int, char>{2.5, false, 7, 'y'}, "L7Ry", "(L7(Ry))", "((L7)Ry)");
}

// A type-only parameter takes no function that would apply to it: `Tagged`'s first and `Const`'s
// second may be types without values.
struct NoValue;

TEST(Bifoldable, TypeOnlyParameters) {
  EXPECT_EQ(platform::bifoldMap([](const NoValue&) { return String(U"never"); }, onSecond,
                                platform::Tagged<NoValue, char>{'z'}),
            text("Rz"));
  EXPECT_EQ(platform::bifoldMap([](int v) { return std::vector<int>{v, v}; }, [](const NoValue&) { return std::vector<int>{}; },
                                platform::Const<int, NoValue>{3}),
            (std::vector<int>{3, 3}));
  EXPECT_EQ(platform::bifoldr([](int v, int acc) { return v - acc; }, [](const NoValue&, int acc) { return acc; }, 10,
                              platform::Const<int, NoValue>{3}),
            -7);
}

TEST(Bifoldable, TheTagsThatHaveIt) {
  static_assert(platform::IsBifoldable<platform::PairK2> && platform::IsBifoldable<platform::EitherK2> &&
                platform::IsBifoldable<platform::TheseK2> && platform::IsBifoldable<platform::ConstK2> &&
                platform::IsBifoldable<platform::TaggedK2> && platform::IsBifoldable<platform::TupleK2<int>> &&
                platform::IsBifoldable<platform::TupleK2<int, bool>>);
}

}  // namespace foundry::bifoldable_test
