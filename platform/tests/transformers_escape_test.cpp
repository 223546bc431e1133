// The wrapping, continuation, accumulation and selection transformers' own operations, and
// liftIO through every layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <platform/control/function.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/accum.hpp>
#include <platform/control/transformers/cont.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/select.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>

#include "stack_depth.hpp"

namespace foundry::transformers_escape_test {

using platform::Either;
using platform::Identity;
using platform::IdentityK;
using platform::Int;
using platform::IO;
using platform::IOK;
using platform::Maybe;
using platform::String;
using platform::Unit;
using platform::unit;
namespace p = platform;

using Log = std::vector<int>;

TEST(ExceptT, ThrowCatchAndMaps) {
  using K = p::ExceptTK<String, IdentityK>;
  auto bad = K::throwE<int>(String(U"no"));
  // Counts the calls of the continuation, which a thrown error must skip, so it has to stay 0.
  int after = 0;
  auto chained = p::bind(bad, [&after](int x) {
    ++after;
    return p::pure<K>(x);
  });
  EXPECT_EQ(p::runIdentity(p::runExceptT(chained)).fromLeft(), U"no");
  EXPECT_EQ(after, 0);
  // The handler returns a computation with a different error type, so catching can turn the String
  // error into an int one: U"no" has two characters and gives Left 2.
  auto toNumber = p::catchE(
      bad, [](const String& e) { return p::ExceptTK<int, IdentityK>::throwE<int>(int(e.size())); });
  EXPECT_EQ(p::runIdentity(p::runExceptT(toNumber)).fromLeft(), 2);
  // withExceptT changes the error and leaves it an error, unlike catchE, whose handler could also
  // recover.
  EXPECT_EQ(
      p::runIdentity(p::runExceptT(p::withExceptT([](const String& e) { return e + U"!"; }, bad)))
          .fromLeft(),
      U"no!");
  // `except` takes a ready Either as the outcome, so a Right is a plain value here.
  EXPECT_EQ(p::runIdentity(p::runExceptT(K::except<int>(p::Right(4)))).fromRight(), 4);
  // The function receives the whole inner computation and may change its type. Identity is swapped
  // for Maybe, with the Either inside untouched.
  auto mapped = p::mapExceptT(
      [](const Identity<Either<String, int>>& x) { return Maybe<Either<String, int>>(x.value); },
      bad);
  // The inner computation is now a Maybe, so the arrow reaches through it to the Either, which
  // still holds the error.
  EXPECT_TRUE(p::runExceptT(mapped)->isLeft());
}

TEST(MaybeT, NothingStopsTheComputation) {
  using K = p::MaybeTK<IdentityK>;
  // The continuation is not run on an absent value, so no x + 1 appears and the result is empty.
  EXPECT_EQ(p::runIdentity(
                p::runMaybeT(p::bind(K::nothing<int>(), [](int x) { return p::pure<K>(x + 1); }))),
            std::nullopt);
  EXPECT_EQ(p::runIdentity(p::runMaybeT(p::fmap([](int x) { return x + 1; }, p::pure<K>(2)))),
            Maybe<int>(3));
  // The outer Maybe is the new inner computation and the inner one is the outcome of MaybeT, hence
  // the two levels in the expected value.
  EXPECT_EQ(
      p::runMaybeT(p::mapMaybeT(
          [](const Identity<Maybe<int>>& x) { return Maybe<Maybe<int>>(x.value); }, p::pure<K>(1))),
      Maybe<Maybe<int>>(1));
}

TEST(IdentityT, IsTheInnerComputation) {
  // The inner computation is itself a Maybe, so running the wrapper gives that Maybe back and it
  // can be compared directly.
  auto m = p::lift<p::IdentityTT>(Maybe<int>(3));
  EXPECT_EQ(p::runIdentityT(p::fmap([](int x) { return x + 1; }, m)), Maybe<int>(4));
  // m still holds 3, as the map above made a new computation, so doubling gives 6 and not 8.
  // Reading *x requires a value to be present.
  EXPECT_EQ(
      p::runIdentityT(p::mapIdentityT([](const Maybe<int>& x) { return Maybe<int>(*x * 2); }, m)),
      Maybe<int>(6));
}

TEST(ContT, CallCCEscapesAndResumes) {
  using K = p::ContTK<int, IdentityK>;
  // Calling the escape ends the body at once with 5. The bind after it, which would give 0, is
  // skipped.
  auto m = K::callCC<int>(
      [](auto escape) { return p::bind(escape(5), [](Unit) { return p::pure<K>(0); }); });
  EXPECT_EQ(p::runIdentity(p::evalContT(m)), 5);
  // runContT lets the caller supply the final continuation, so 2 becomes 20; evalContT, used
  // above, returns the value itself.
  EXPECT_EQ(p::runIdentity(p::runContT(p::pure<K>(2), [](int x) { return Identity<int>{x * 10}; })),
            20);
  // When the escape is not called, the body's own value goes on to the rest: 3, then 4 after the
  // map.
  auto unused = K::callCC<int>([](auto) { return p::pure<K>(3); });
  EXPECT_EQ(p::runIdentity(p::evalContT(p::fmap([](int x) { return x + 1; }, unused))), 4);
  // The step constructor hands over the rest of the computation, which may run twice.
  auto twice =
      p::ContT<int, IdentityK, int>([](auto k) { return Identity<int>{k(1).value + k(2).value}; });
  // The continuation multiplies by 10 and is called with 1 and with 2, so the sum is 10 + 20 = 30.
  // A continuation that could run only once would not give this.
  EXPECT_EQ(p::runIdentity(p::runContT(twice, [](int x) { return Identity<int>{x * 10}; })), 30);
}

TEST(ContT, AKeptEscapeReentersTheCapturedPoint) {
  // A captured escape, used after callCC has given its value, runs the rest again from there.
  using K = p::ContTK<Unit, IOK>;
  std::vector<int> seen;
  using Esc = p::ContEscape<Unit, IOK, int>;
  // The escape is available only inside the callCC body, so a shared cell carries it out to the
  // continuation. It is optional because it is empty until the body runs.
  auto saved = std::make_shared<std::optional<Esc>>();
  auto m = p::bind(K::callCC<int>([saved](Esc k) {
                     *saved = k;
                     // The cell is filled before this value is handed on, so the continuation can
                     // read it on its first visit, with n = 0.
                     return p::pure<K>(0);
                   }),
                   [saved, &seen](int n) {
                     seen.push_back(n);
                     // Calling the kept escape enters this same continuation again with n + 1. At
                     // n = 3 it returns normally, which ends the run.
                     if (n < 3) return (**saved)(n + 1);
                     return p::pure<K>(unit);
                   });
  p::evalContT(m)();
  // Four visits come from a single run of the callCC body. Had the body run again, another 0 would
  // appear in the list.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  saved->reset();  // the kept escape holds the continuation that holds the cell: break the cycle
}

TEST(AccumT, LookAddAccumAndMaps) {
  using K = p::AccumTK<String, IdentityK>;
  // `look` sees the starting total together with what was added, U"xab", while the result reports
  // just the addition, U"ab".
  auto m = p::then(K::add(U"ab"), K::look());
  EXPECT_EQ(p::runIdentity(p::runAccumT(m, U"x")), std::make_pair(String(U"xab"), String(U"ab")));
  // The function gets the total so far and returns a value with the text to add. From U"12" the
  // value is 2, and the result lists U"9" without the starting text.
  auto counted =
      K::accum([](const String& t) { return std::make_pair(int(t.size()), String(U"9")); });
  EXPECT_EQ(p::runIdentity(p::runAccumT(counted, U"12")), std::make_pair(2, String(U"9")));
  // Additions are joined in the order they were made, so swapping the two steps would give U"dc".
  EXPECT_EQ(p::runIdentity(p::execAccumT(p::then(K::add(U"c"), K::add(U"d")), U"")), U"cd");
  EXPECT_EQ(
      p::runIdentity(p::evalAccumT(K::looks([](const String& t) { return t.size(); }), U"abc")),
      3u);
  // Changes the inner computation from Identity to Maybe, keeping the pair of value and addition.
  // `look` adds nothing, so the second half is empty.
  auto mapped = p::mapAccumT(
      [](const Identity<std::pair<String, String>>& x) {
        return Maybe<std::pair<String, String>>(x.value);
      },
      K::look());
  EXPECT_EQ(p::runAccumT(mapped, U"t")->first, U"t");
}

TEST(SelectT, ChoosesByTheRankOfTheRest) {
  using K = p::SelectTK<int, IdentityK>;
  // The rank function tells how the rest of the computation would score each candidate. With the
  // negating rank below, -1 > -2, so 1 is chosen although 2 is the larger number.
  auto best = K::select<int>([](auto rank) { return rank(1) > rank(2) ? 1 : 2; });
  EXPECT_EQ(p::runIdentity(p::runSelectT(best, [](int x) { return Identity<int>{-x}; })), 1);
  // Ranking a runs the inner choice too, so each a is judged with the best b for it.
  auto two = p::bind(best, [](int a) {
    return p::fmap([a](int b) { return a * 10 + b; },
                   K::select<int>([](auto rank) { return rank(3) > rank(4) ? 3 : 4; }));
  });
  // For a = 1 the inner choice compares 13 % 7 = 6 with 14 % 7 = 0 and takes 13. For a = 2 it
  // compares 2 with 3 and takes 24, ranked 3. As 6 > 3, the result is 13.
  EXPECT_EQ(p::runIdentity(p::runSelectT(two, [](int x) { return Identity<int>{x % 7}; })), 13);
}

TEST(MonadIO, LiftsThroughEveryLayer) {
  int runs = 0;
  // The action returns its own run count, so the values checked below also show how often it has
  // run.
  auto action = p::io([&runs] { return ++runs; });
  using K = p::ReaderTK<int, p::StateTK<int, p::WriterTK<String, p::ExceptTK<String, IOK>>>>;
  auto m = p::liftIO<K>(action);
  // The run functions nest in the order of the tag, with the outermost layer innermost in the
  // call. The IO action that remains is run by the last parentheses.
  auto r = p::runExceptT(p::runWriterT(p::runStateT(p::runReaderT(m, 0), 5)))();
  // The first run gives 1, and the state 5 comes back unchanged, because lifting an action touches
  // no layer on its way.
  EXPECT_EQ(r.fromRight().first, std::make_pair(1, 5));
  using C = p::ContTK<int, p::MaybeTK<p::AccumTK<String, p::SelectTK<int, IOK>>>>;
  auto c = p::liftIO<C>(action);
  // A second stack over the same action, made of the layers the first one lacks. The ranking is
  // required by runSelectT, but a constant will do, as nothing here chooses by it.
  auto out = p::runSelectT(p::runAccumT(p::runMaybeT(p::evalContT(c)), U""),
                           [](const auto&) { return p::pure<IOK>(0); })();
  // The counter carries over from the first stack, so 2 means that the action ran exactly once
  // more.
  EXPECT_EQ(out.first, Maybe<int>(2));
}

}  // namespace foundry::transformers_escape_test
