/*
 * Checks the generic monad and monoid functions on values small enough to work out by hand, with
 * Maybe, Either and vectors as the monads and strings, vectors and Maybe as the monoids. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::monad_test {

using platform::Either;
using platform::Left;
using platform::Maybe;
using platform::Right;
using platform::String;
namespace p = platform;

TEST(Monad, MaybeListEither) {
  auto inc = [](int x) { return Maybe<int>(x + 1); };
  EXPECT_EQ(p::bind(Maybe<int>(3), inc), Maybe<int>(4));
  EXPECT_EQ(p::bind(Maybe<int>(), inc), Maybe<int>());
  EXPECT_EQ(p::fmap([](int x) { return x * 2; }, std::vector<int>{1, 2}), (std::vector<int>{2, 4}));
  EXPECT_EQ(p::pure<p::MaybeK>(7), Maybe<int>(7));
  EXPECT_EQ(p::alt(Maybe<int>(), Maybe<int>(5)), Maybe<int>(5));
  // The first list is the outer loop: 1 meets 3 and 4 before 2 does, so the order of the results
  // is fixed as well.
  EXPECT_EQ(p::liftA2([](int a, int b) { return a * 10 + b; }, std::vector<int>{1, 2},
                      std::vector<int>{3, 4}),
            (std::vector<int>{13, 14, 23, 24}));
  EXPECT_EQ(p::then(Maybe<int>(1), Maybe<char>('x')), Maybe<char>('x'));
  // The second computation's value is dropped but its effect counts, so an empty second side
  // empties the whole.
  EXPECT_EQ(p::thenLeft(Maybe<int>(1), Maybe<char>()), Maybe<int>());
  EXPECT_EQ(p::replace(5, std::vector<int>{1, 2}), (std::vector<int>{5, 5}));
  Either<String, int> e = Right(2);
  auto r = p::bind(e, [](int x) -> Either<String, int> {
    if (x > 1) return Left(String(U"big"));
    return Right(x);
  });
  EXPECT_TRUE(r.isLeft());
  EXPECT_EQ(r.fromLeft(), U"big");
  EXPECT_EQ(p::join(Maybe<Maybe<int>>(Maybe<int>(9))), Maybe<int>(9));
}

TEST(Monoid, StringsVectorsAndRepetition) {
  EXPECT_EQ(p::append(String(U"ab"), String(U"c")), U"abc");
  EXPECT_EQ(p::mconcat(std::vector<String>{U"a", U"b", U"c"}), U"abc");
  EXPECT_EQ(p::sconcat(std::vector<String>{U"a", U"b"}), U"ab");
  EXPECT_EQ(p::stimes(3, String(U"ab")), U"ababab");
  EXPECT_EQ(p::mempty<std::vector<int>>(), std::vector<int>{});
  // An empty Maybe is neutral here, so the other side comes back unchanged.
  EXPECT_EQ(p::append(Maybe<String>(U"a"), Maybe<String>()), Maybe<String>(U"a"));
}

}  // namespace foundry::monad_test
