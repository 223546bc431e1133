// Engine transformers over ExceptT, MaybeT and IdentityT over a peelable computation, whose steps
// run in the outer run's own loop: every way such a step ends (a value, the layer's own stop, a
// stop of the computation below), given at once or by a graph of binds, and a handler of the
// inner layer around a run of the outer one.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/cont.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>

namespace foundry::transformers_spliced_test {

namespace p = platform;
using p::Either;
using p::Int;
using p::Maybe;
using p::String;
using p::Unit;

using EK = p::ExceptTK<String, p::MaybeK>;  // ExceptT over Maybe: two kinds of stop
using E = p::Of<EK, Int>;

// The steps of the ExceptT layer: a value, its own stop and the stop of Maybe below, each given
// at once (a value node) or by a bind whose value comes later.
enum class Ends { Value, Left, Nothing };
E innerStep(Ends how, bool deferred) {
  E at = how == Ends::Value  ? p::pure<EK>(Int{5})
         : how == Ends::Left ? EK::throwE<Int>(String(U"left"))
                             : E(Maybe<Either<String, Int>>());
  if (!deferred) return at;
  return p::bind(p::pure<EK>(Int{0}), [at](Int) { return at; });
}

struct Row {
  Ends how;
  bool deferred;
  Maybe<Either<String, std::pair<Int, Int>>> expected;  // (value + 1, state) from state 10
};
const Row rows[] = {
    {Ends::Value, false, Either<String, std::pair<Int, Int>>(p::Right(std::pair<Int, Int>(6, 11)))},
    {Ends::Value, true, Either<String, std::pair<Int, Int>>(p::Right(std::pair<Int, Int>(6, 11)))},
    {Ends::Left, false, Either<String, std::pair<Int, Int>>(p::Left(String(U"left")))},
    {Ends::Left, true, Either<String, std::pair<Int, Int>>(p::Left(String(U"left")))},
    {Ends::Nothing, false, std::nullopt},
    {Ends::Nothing, true, std::nullopt},
};

TEST(Spliced, StateTOverExceptTOverMaybe) {
  using K = p::StrictStateTK<Int, EK>;
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.how) * 2 + int(r.deferred));
    // A state step, the inner step lifted, then a step that uses its value.
    auto m = p::then(K::modify([](Int s) { return s + 1; }),
                     p::bind(p::lift<p::StrictStateTT<Int>>(innerStep(r.how, r.deferred)),
                             [](Int x) { return p::pure<K>(x + 1); }));
    EXPECT_EQ(p::runExceptT(p::runStateT(m, 10)), r.expected);
    // The same step made by the state function itself.
    auto direct = p::then(K::modify([](Int s) { return s + 1; }),
                          p::bind(K::get(), [r](Int) {
                            return p::bind(p::StrictStateT<Int, EK, Int>([r](Int s) {
                                             return p::fmap([s](Int x) { return std::pair<Int, Int>(x, s); },
                                                            innerStep(r.how, r.deferred));
                                           }),
                                           [](Int x) { return p::pure<K>(x + 1); });
                          }));
    EXPECT_EQ(p::runExceptT(p::runStateT(direct, 10)), r.expected);
  }
}

TEST(Spliced, ReaderAndRWSOverExceptTOverMaybe) {
  using RK = p::ReaderTK<Int, EK>;
  using WK = p::RWSTK<Int, String, Int, EK>;
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.how) * 2 + int(r.deferred));
    auto m = p::bind(RK::ask(), [r](Int e) {
      return p::fmap([e](Int x) { return x + e; }, p::lift<p::ReaderTT<Int>>(innerStep(r.how, r.deferred)));
    });
    auto got = p::runExceptT(p::runReaderT(m, 100));
    auto rwm = p::then(WK::tell(U"a"), p::lift<p::RWSTT<Int, String, Int>>(innerStep(r.how, r.deferred)));
    auto rws = p::runExceptT(p::runRWST(rwm, 0, 3));
    if (!r.expected) {
      EXPECT_FALSE(got.has_value());
      EXPECT_FALSE(rws.has_value());
    } else if (r.expected->isLeft()) {
      EXPECT_EQ(got->fromLeft(), U"left");
      EXPECT_EQ(rws->fromLeft(), U"left");
    } else {
      EXPECT_EQ(got->fromRight(), 105);
      EXPECT_EQ(rws->fromRight(), (std::tuple<Int, Int, String>(5, 3, U"a")));
    }
  }
}

// MaybeT over Either and IdentityT over Maybe below a state layer.
TEST(Spliced, MaybeTOverEitherAndIdentityTOverMaybe) {
  using MK = p::MaybeTK<p::EitherK<String>>;
  using K = p::StateTK<Int, MK>;
  auto run = [](const p::Of<MK, Int>& step) {
    return p::runMaybeT(p::runStateT(p::then(K::put(1), p::lift<p::StateTT<Int>>(step)), 0));
  };
  EXPECT_EQ(run(p::pure<MK>(Int{4})).fromRight(), (Maybe<std::pair<Int, Int>>(std::pair<Int, Int>(4, 1))));
  EXPECT_EQ(run(MK::nothing<Int>()).fromRight(), std::nullopt);
  EXPECT_EQ(run(p::MaybeT<p::EitherK<String>, Int>(Either<String, Maybe<Int>>(p::Left(String(U"l"))))).fromLeft(),
            U"l");

  using IK = p::IdentityTK<p::MaybeK>;
  using J = p::StateTK<Int, IK>;
  auto below = p::lift<p::StateTT<Int>>(p::IdentityT<p::MaybeK, Int>(Maybe<Int>()));
  EXPECT_EQ(p::runIdentityT(p::runStateT(p::then(J::put(1), below), 0)), std::nullopt);
  auto fine = p::lift<p::StateTT<Int>>(p::bind(p::pure<IK>(Int{2}), [](Int x) { return p::pure<IK>(x * 3); }));
  EXPECT_EQ(p::runIdentityT(p::runStateT(p::then(J::put(1), fine), 0)),
            (Maybe<std::pair<Int, Int>>(std::pair<Int, Int>(6, 1))));
}

// catchE around a run of the state layer (the state layer's catch): the handler starts from the
// state at entry, and a stop of Maybe below is not an error to handle.
TEST(Spliced, CatchAroundTheOuterRun) {
  using K = p::StateTK<Int, EK>;
  auto catchInner = [](const auto& inner, auto handler) { return p::catchE(inner, handler); };
  auto failing = p::then(K::put(7), p::lift<p::StateTT<Int>>(innerStep(Ends::Left, true)));
  auto handled = p::liftCatch(catchInner, failing, [](const String& e) { return p::pure<K>(Int(e.size())); });
  EXPECT_EQ(p::runExceptT(p::runStateT(handled, 1)),
            (Maybe<Either<String, std::pair<Int, Int>>>(Either<String, std::pair<Int, Int>>(p::Right(std::pair<Int, Int>(4, 1))))));
  auto stopped = p::then(K::put(7), p::lift<p::StateTT<Int>>(innerStep(Ends::Nothing, true)));
  auto notHandled = p::liftCatch(catchInner, stopped, [](const String&) { return p::pure<K>(Int{0}); });
  EXPECT_EQ(p::runExceptT(p::runStateT(notHandled, 1)), std::nullopt);
}

// A continuation escape taken after an inner step of the spliced layer.
TEST(Spliced, ContTEscapesAcrossInnerSteps) {
  using EI = p::ExceptTK<String, p::IdentityK>;
  using K = p::ContTK<Int, EI>;
  auto m = K::callCC<Int>([](auto k) {
    return p::bind(p::lift<p::ContTT<Int>>(p::bind(p::pure<EI>(Int{1}), [](Int x) { return p::pure<EI>(x + 1); })),
                   [k](Int x) { return p::then(k.template to<Int>(x * 10), p::pure<K>(Int{-1})); });
  });
  EXPECT_EQ(p::runIdentity(p::runExceptT(p::evalContT(m))).fromRight(), 20);
  auto left = p::bind(p::lift<p::ContTT<Int>>(EI::throwE<Int>(String(U"x"))), [](Int x) { return p::pure<K>(x); });
  EXPECT_EQ(p::runIdentity(p::runExceptT(p::evalContT(left))).fromLeft(), U"x");
}

}  // namespace foundry::transformers_spliced_test
