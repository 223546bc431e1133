/*
 * Checks with GoogleTest that assoc, unassoc and swap put components in the right places, and that
 * both interfaces reflect under their names and kind. Pairs, Either, Const and Tagged are
 * regrouped in both directions, so an error in either one shows. A lazy component that raises when
 * forced shows that regrouping evaluates nothing. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include <platform/core/lazy.hpp>
#include <platform/reflect/typeable.hpp>

#include "Data/Bifunctor/Assoc.hpp"
#include "Data/Bifunctor/Swap.hpp"
#include "expect_throw.hpp"

namespace foundry {
namespace p = platform;
namespace as = data_bifunctor_assoc;
namespace sw = data_bifunctor_swap;
using p::Either;
using p::Int;

namespace {

TEST(Assoc, PairsRenest) {
  auto x = std::pair{std::pair{Int{1}, Int{2}}, Int{3}};
  auto y = as::assoc(x);
  EXPECT_EQ(y, (std::pair{Int{1}, std::pair{Int{2}, Int{3}}}));
  EXPECT_EQ(as::unassoc(y), x);
}

// The components move into place unevaluated: a failing one shows only when it is used.
TEST(Assoc, LeavesComponentsUnevaluated) {
  // Raises when forced, so an assoc that evaluated it would fail the test before the first check.
  p::Lazy<Int> failing([]() -> Int { p::error(U"component"); });
  auto y = as::assoc(std::pair{std::pair{failing, p::Lazy<Int>::ready(2)}, p::Lazy<Int>::ready(3)});
  // Checked before anything is forced, so it reports what assoc itself did.
  EXPECT_FALSE(y.first.isEvaluated());
  EXPECT_EQ(y.second.first.force(), 2);
  EXPECT_THROW_TEXT(y.first.force(), p::ErrorCall, U"component");
}

TEST(Assoc, EitherRenestsEachCase) {
  using In = Either<Either<Int, char>, bool>;
  using Out = Either<Int, Either<char, bool>>;
  // The three shapes a nested Either can take, one row each: Left (Left 1) becomes Left 1, for
  // example.
  struct Case {
    In in;
    Out out;
  } cases[] = {
      {In(p::Left(Either<Int, char>(p::Left(Int{1})))), Out(p::Left(Int{1}))},
      {In(p::Left(Either<Int, char>(p::Right('b')))),
       Out(p::Right(Either<char, bool>(p::Left('b'))))},
      {In(p::Right(true)), Out(p::Right(Either<char, bool>(p::Right(true))))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(as::assoc(c.in), c.out);
    EXPECT_EQ(as::unassoc(c.out), c.in);
  }
}

TEST(Assoc, ConstAndTaggedKeepTheHeldValue) {
  p::Const<p::Const<Int, char>, bool> c{{7}};
  auto c2 = as::assoc(c);
  // The held value looks the same under either nesting, so the type is checked too.
  static_assert(std::is_same_v<decltype(c2), p::Const<Int, p::Const<char, bool>>>);
  // The 7 lay two getConst deep in c and lies one deep here; Tagged below goes from one unTagged
  // to two.
  EXPECT_EQ(c2.getConst, 7);
  EXPECT_EQ(as::unassoc(c2), c);
  p::Tagged<p::Tagged<Int, char>, std::string> t{"held"};
  auto t2 = as::assoc(t);
  static_assert(std::is_same_v<decltype(t2), p::Tagged<Int, p::Tagged<char, std::string>>>);
  EXPECT_EQ(t2.unTagged.unTagged, "held");
  EXPECT_EQ(as::unassoc(t2), t);
}

TEST(Swap, ExchangesTheLastTwoComponents) {
  EXPECT_EQ(sw::swap(std::pair{Int{1}, 'a'}), (std::pair{'a', Int{1}}));
  // All components share a type here, so distinct numbers are needed to tell an exchange from an
  // unchanged tuple.
  EXPECT_EQ(sw::swap(std::tuple{1, 2, 3}), (std::tuple{1, 3, 2}));
  EXPECT_EQ(sw::swap(std::tuple{1, 2, 3, 4}), (std::tuple{1, 2, 4, 3}));
  EXPECT_EQ(sw::swap(std::tuple{1, 2, 3, 4, 5}), (std::tuple{1, 2, 3, 5, 4}));
  EXPECT_EQ(sw::swap(std::tuple{1, 2, 3, 4, 5, 6}), (std::tuple{1, 2, 3, 4, 6, 5}));
  auto seven = std::tuple{1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(sw::swap(seven), (std::tuple{1, 2, 3, 4, 5, 7, 6}));
  // An unchanged tuple would pass this too; the check above rules that out.
  EXPECT_EQ(sw::swap(sw::swap(seven)), seven);
  using E = Either<Int, char>;
  EXPECT_EQ(sw::swap(E(p::Left(Int{5}))), (Either<char, Int>(p::Right(Int{5}))));
  EXPECT_EQ(sw::swap(E(p::Right('x'))), (Either<char, Int>(p::Left('x'))));
}

TEST(Reflection, InterfacesAreNamed) {
  for (auto [con, name, module] :
       {std::tuple{p::tyCon<as::Assoc>(), "Assoc", "Data.Bifunctor.Assoc"},
        std::tuple{p::tyCon<sw::Swap>(), "Swap", "Data.Bifunctor.Swap"}}) {
    EXPECT_EQ(p::utf8(p::tyConName(con)), name);
    EXPECT_EQ(p::utf8(p::tyConModule(con)), module);
    EXPECT_EQ(p::utf8(p::tyConPackage(con)), "regroup");
    // The kind belongs to a type representation, so the constructor is wrapped in one first.
    EXPECT_EQ(p::utf8(p::show(p::typeRepKind(p::mkTrCon(con)))),
              "(Type -> Type -> Type) -> Constraint");
  }
}

}  // namespace
}  // namespace foundry
