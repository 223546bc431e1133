// Cokleisli arrows: the category laws, the arrow operations and the functor, applicative and
// monad over the result.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/core/arrow.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/nonempty.hpp>

#include "Control/Comonad.hpp"
#include "laws.hpp"

namespace foundry::cokleisli_test {

namespace cw = control_comonad;
using laws::Gen;
using platform::Either;
using platform::Int;
using platform::Lazy;
using platform::NonEmpty;
using Ints = std::vector<Int>;
using NK = platform::NonEmptyK;
template <class A, class B>
using Arrow = cw::Cokleisli<NK, A, B>;
using Cat = platform::Category<cw::CokleisliK2<NK>>;

Arrow<Int, Int> sumArrow() {
  return {[](const NonEmpty<Int>& s) {
    Int t = 0;
    for (Int x : s) t += x;
    return t;
  }};
}
// A list of one element has no last tail element to read. The guard returns 0 there, which is also
// what last minus head means when both are the same element.
Arrow<Int, Int> lastMinusHead() {
  return {[](const NonEmpty<Int>& s) { return s.tail().empty() ? Int{0} : s.tail().back() - s.head(); }};
}
// This arrow depends on both the length and the head, so composing it over the wrong suffixes
// would show in the result.
Arrow<Int, Int> sizeTimesHead() {
  return {[](const NonEmpty<Int>& s) { return static_cast<Int>(s.size()) * s.head(); }};
}

// The laws are compared by running both sides on the same list, since arrows hold functions and
// cannot be compared directly.
TEST(Cokleisli, CategoryLaws) {
  Gen gen(laws::kSeed);
  // The seed goes into every failure message of this scope, so that a failing list can be
  // generated again.
  SCOPED_TRACE("seed " + std::to_string(laws::kSeed));
  auto f = sumArrow(), g = lastMinusHead(), h = sizeTimesHead();
  auto id = platform::id<cw::CokleisliK2<NK>, Int>();
  for (int t = 0; t < 25; ++t) {
    std::vector<Int> xs;
    for (std::size_t n = laws::count(gen, 7); n-- > 0;) xs.push_back(laws::smallInt(gen));
    NonEmpty<Int> w = NonEmpty<Int>::fromList(xs, platform::SrcLoc{});
    EXPECT_EQ(platform::compose(id, f)(w), f(w));
    EXPECT_EQ(platform::compose(f, id)(w), f(w));
    // Composition runs the right arrow at every suffix and gives the list of results to the left
    // one. Grouping must not change which suffixes h sees.
    EXPECT_EQ(platform::compose(platform::compose(f, g), h)(w), platform::compose(f, platform::compose(g, h))(w));
    auto arrSquare = platform::arr<cw::CokleisliK2<NK>, Int>([](Int x) { return x * x; });
    // The right arrow runs first: 1 is added to the head and the sum is then squared. A head of 3
    // gives 16, where the opposite order would give 10.
    EXPECT_EQ(platform::compose(arrSquare, platform::arr<cw::CokleisliK2<NK>, Int>([](Int x) { return x + 1; }))(w),
              (w.head() + 1) * (w.head() + 1));
  }
}

TEST(Cokleisli, FirstSplitAndFanout) {
  NonEmpty<std::pair<Int, char>> w({1, 'a'}, {{2, 'b'}, {3, 'c'}});
  // The arrow sees the first components 1, 2 and 3 and sums them to 6, while the 'a' comes from
  // the current position only.
  EXPECT_EQ(platform::first<char>(sumArrow())(w), (std::pair<Int, char>(6, 'a')));
  // The arrow reads the second element's 'y', yet the untouched component is still the head's 9.
  EXPECT_EQ(platform::second<Int>(Arrow<char, char>{[](const NonEmpty<char>& s) { return s.tail()[0]; }})(
                NonEmpty<std::pair<Int, char>>({9, 'x'}, {{8, 'y'}})),
            (std::pair<Int, char>(9, 'y')));
  // Both arrows receive the structure itself: nothing is re-centred or mapped.
  NonEmpty<Int> xs(4, {5});
  const NonEmpty<Int>* seen = nullptr;
  // look records the address of its argument, which lets the test tell the original list from an
  // equal copy.
  Arrow<Int, Int> look{[&seen](const NonEmpty<Int>& s) {
    seen = &s;
    return s.head();
  }};
  auto both = platform::fanout(look, sumArrow());
  EXPECT_EQ(both(xs), (std::pair<Int, Int>(4, 9)));
  EXPECT_EQ(seen, &xs);
}

TEST(Cokleisli, AppRunsTheCurrentArrowOnTheSecondComponents) {
  using P = std::pair<Arrow<Int, Int>, Int>;
  NonEmpty<P> w({sumArrow(), 1}, {{lastMinusHead(), 2}, {sizeTimesHead(), 3}});
  // Only the head's arrow runs. It is sumArrow, applied to the list of second components 1, 2 and
  // 3; the arrows at the other positions are ignored.
  EXPECT_EQ((platform::app<cw::CokleisliK2<NK>, Int, Int>()(w)), 6);
}

TEST(Cokleisli, ChoiceRunsOnlyTheChosenSide) {
  using E = Either<Int, char>;
  int runs = 0;
  // Size times 100 plus head puts both facts about the input into one number, and runs shows
  // whether the arrow was called at all.
  Arrow<Int, Int> counted{[&runs](const NonEmpty<Int>& s) {
    ++runs;
    return static_cast<Int>(s.size()) * 100 + s.head();
  }};
  auto l = platform::left<char>(counted);
  NonEmpty<E> right(E(platform::Right('r')), {E(platform::Left(Int{1}))});
  // The current value is a Right, so it passes through unchanged. The Left further along the list
  // must not cause a run, which the count of 0 confirms.
  EXPECT_EQ(l(right), (Either<Int, char>(platform::Right('r'))));
  EXPECT_EQ(runs, 0);
  // The chosen arrow sees the input's shape, every position holding the current value's content.
  NonEmpty<E> leftFirst(E(platform::Left(Int{7})), {E(platform::Right('x')), E(platform::Left(Int{2}))});
  // Three positions and the current content 7 give 3 * 100 + 7. The Left holding 2 in the tail
  // does not reach the arrow.
  EXPECT_EQ(l(leftFirst), (Either<Int, char>(platform::Left(Int{307}))));
  Arrow<char, Int> fromChar{[](const NonEmpty<char>& s) { return static_cast<Int>(s.size()) * 1000 + s.head(); }};
  auto both = platform::splitEither(counted, fromChar);
  // The current value 'r' selects fromChar, which sees two positions and gives 2 * 1000 + 'r'.
  EXPECT_EQ(both(right), (Either<Int, Int>(platform::Right(Int{2000 + 'r'}))));
  auto merged = platform::fanin(counted, fromChar);
  EXPECT_EQ(merged(leftFirst), 307);
  auto same = platform::fanin(sumArrow(), sumArrow());
  using EI = Either<Int, Int>;
  // Both sides are the same summing arrow, so the result shows what it was given: two positions
  // that each hold the current 5, hence 10 and not 5 + 1.
  EXPECT_EQ(same(NonEmpty<EI>(EI(platform::Right(Int{5})), {EI(platform::Left(Int{1}))})), 10);
  EXPECT_EQ(platform::right<Int>(fromChar)(NonEmpty<Either<Int, char>>(platform::Right('a'))),
            (Either<Int, Int>(platform::Right(Int{1000 + 'a'}))));
}

TEST(Cokleisli, LoopFeedsTheSecondComponentBack) {
  using D = Lazy<Int>;
  using IK = platform::IdentityK;
  // p = h (b, second p), with h (b, d) = (b + d, 10): the first is b + 10. The pair is computed
  // whole, so a first component that reads the fed-back value is deferred too.
  auto h = platform::arr<cw::CokleisliK2<IK>, std::pair<Int, D>>([](const std::pair<Int, D>& p) {
    // Both components are copied out of p so that the deferred sum owns what it reads after this
    // call has returned.
    Int b = p.first;
    D d = p.second;
    return std::pair<D, D>(D([b, d] { return b + d.force(); }), D::ready(10));
  });
  auto looped = platform::loop(h);
  // The fed-back second component is 10, so the first is 5 + 10.
  EXPECT_EQ(looped(platform::Identity<Int>{5}).force(), 15);
  // Over a list, each position adds its value to the next one's fed-back sum.
  using Q = std::pair<Int, D>;
  cw::Cokleisli<NK, Q, std::pair<Int, D>> chain{[](const NonEmpty<Q>& s) {
    // The last position has no neighbour and starts from 0, which is what ends the chain of
    // deferred sums.
    D next = s.tail().empty() ? D::ready(0) : s.tail()[0].second;
    Int here = s.head().first;
    // The sum stays deferred because next may still be under construction by the loop when this
    // pair is made.
    return std::pair<Int, D>(here, D([here, next] { return here + next.force(); }));
  }};
  // Forcing the sum here is possible because a position reads only the position after it, not its
  // own fed-back value.
  cw::Cokleisli<NK, Q, std::pair<Int, D>> total{[chain](const NonEmpty<Q>& s) {
    std::pair<Int, D> out = chain(s);
    return std::pair<Int, D>(out.second.force(), out.second);
  }};
  // From the right, the sums are 3 + 0 = 3, 2 + 3 = 5 and 1 + 5 = 6, and the loop returns the
  // first of them.
  EXPECT_EQ(platform::loop(total)(NonEmpty<Int>(1, {2, 3})), 6);
}

TEST(Cokleisli, OverTheResultNeedsNothingOfTheComonad) {
  using IK = platform::IdentityK;
  using K = cw::CokleisliK<IK, Lazy<Int>>;
  using W = platform::Identity<Lazy<Int>>;
  // Forcing this value raises an error, so each call below succeeds only if it leaves the input
  // unexamined.
  W failing{Lazy<Int>([]() -> Int { platform::error(U"examined"); })};
  auto p = platform::pure<K>(Int{3});
  EXPECT_EQ(p(failing), 3);
  // Running this arrow raises an error too. Replacing its result or dropping it on either side
  // must therefore skip the arrow altogether.
  cw::Cokleisli<IK, Lazy<Int>, Int> never{[](const W&) -> Int { platform::error(U"run"); }};
  EXPECT_EQ(platform::replace('z', never)(failing), 'z');
  EXPECT_EQ(platform::then(never, p)(failing), 3);
  EXPECT_EQ(platform::thenLeft(p, never)(failing), 3);
  // After the pure, replace and sequencing calls the input is still an unevaluated computation.
  EXPECT_FALSE(failing.value.isEvaluated());
  auto plus = platform::fmap([](Int x) { return x + 1; }, p);
  EXPECT_EQ(plus(failing), 4);
  // bind runs p to get 3, uses it to build the next arrow, and runs that one on the same input: 3
  // * 7.
  auto m = platform::bind(p, [](Int x) { return cw::Cokleisli<IK, Lazy<Int>, Int>{[x](const W&) { return x * 7; }}; });
  EXPECT_EQ(m(failing), 21);
  auto fn = platform::pure<K>(std::function<Int(Int)>([](Int x) { return -x; }));
  EXPECT_EQ(platform::ap(fn, p)(failing), -3);
  // Both arrows receive the same input, giving 3 and 4, and the product is 12.
  EXPECT_EQ(platform::liftA2([](Int a, Int b) { return a * b; }, p, plus)(failing), 12);
  EXPECT_EQ(cw::runCokleisli(p)(failing), 3);
}

}  // namespace foundry::cokleisli_test
