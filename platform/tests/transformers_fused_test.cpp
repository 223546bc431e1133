// The engine's steps that give their values at once from parts: a map of a step, a step followed
// by a context step, a lifted value, and `ExceptT` over an engine computation binding a lifted
// step directly. Each gives what the step-by-step run gives: values, states, stops and where they
// happen, and long chains of such parts still run on the small stack.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/state.hpp>

#include "stack_depth.hpp"

namespace foundry::transformers_fused_test {

namespace p = platform;
using p::Either;
using p::Int;
using p::String;
using p::Unit;

using SK = p::StrictStateTK<Int, p::IdentityK>;
using ES = p::ExceptTK<String, SK>;  // ExceptT over StateT
using EK = p::ExceptTK<String, p::IdentityK>;
using SE = p::StateTK<Int, EK>;  // StateT over ExceptT

Int twice(Int s) { return 2 * s; }

// (outcome, final state) of an ExceptT over StateT run from s.
template <class A>
std::pair<Either<String, A>, Int> runES(const p::Of<ES, A>& m, Int s) {
  return p::runIdentity(p::runStateT(p::runExceptT(m), s));
}

TEST(Fused, ExceptTOverStateTBindsLiftedSteps) {
  auto lifted = [](auto m) { return p::lift<p::ExceptTT<String>>(m); };
  // Lifted state steps, their values used by what follows.
  auto m = p::bind(lifted(SK::get()), [&](Int s) {
    return p::then(lifted(SK::put(s + 3)),
                   p::bind(lifted(SK::gets([](Int t) { return t * 10; })),
                           [](Int x) { return p::pure<ES>(x + 1); }));
  });
  EXPECT_EQ(runES(m, 4), std::make_pair(Either<String, Int>(p::Right(Int{71})), Int{7}));
  // A throw after a lifted step: the state it set stays, what follows the throw does not run.
  auto thrown = p::then(lifted(SK::modify(twice)),
                        p::then(ES::throwE<Unit>(String(U"stop")), lifted(SK::put(100))));
  EXPECT_EQ(runES(thrown, 5),
            std::make_pair(Either<String, Unit>(p::Left(String(U"stop"))), Int{10}));
  // Caught, with the state at the throw.
  auto caught = p::catchE(thrown, [](const String&) {
    return p::lift<p::ExceptTT<String>>(SK::modify([](Int s) { return s + 1; }));
  });
  EXPECT_EQ(runES(caught, 5), std::make_pair(Either<String, Unit>(p::Right(p::unit)), Int{11}));
  // A lifted step run alone, mapped, or caught, gives its outcome.
  EXPECT_EQ(runES(lifted(SK::gets(twice)), 8),
            std::make_pair(Either<String, Int>(p::Right(Int{16})), Int{8}));
  EXPECT_EQ(runES(p::fmap([](Int x) { return x - 1; }, lifted(SK::gets(twice))), 8).first,
            (Either<String, Int>(p::Right(Int{15}))));
  auto zero = [](const String&) { return p::pure<ES>(Int{0}); };
  EXPECT_EQ(runES(p::catchE(lifted(SK::gets(twice)), zero), 3).first,
            (Either<String, Int>(p::Right(Int{6}))));
}

// A loop of lifted steps bound one after the other, 10^5 long, on the small stack.
p::Of<ES, Unit> lifts(Int n) {
  if (n == 0) return p::pure<ES>(p::unit);
  return p::bind(p::lift<p::ExceptTT<String>>(SK::modify([](Int s) { return s + 1; })),
                 [n](Unit) { return lifts(n - 1); });
}
TEST(Fused, ExceptTOverStateTLoopOfLifts) {
  std::optional<std::pair<Either<String, Unit>, Int>> got;
  p::testing::onSmallStack([&] { got = runES(lifts(100000), 0); });
  EXPECT_EQ(got, std::make_pair(Either<String, Unit>(p::Right(p::unit)), Int{100000}));
}

TEST(Fused, StateTOverExceptTLiftedValuesAndStops) {
  auto run = [](const p::Of<SE, Int>& m, Int s) {
    return p::runIdentity(p::runExceptT(p::runStateT(m, s)));
  };
  using Out = Either<String, std::pair<Int, Int>>;
  auto step = SE::modify(twice);
  // A lifted value, then a state step: the step runs, the value is the get after it.
  auto ok = p::then(p::lift<p::StateTT<Int>>(p::pure<EK>(Int{9})), p::then(step, SE::get()));
  EXPECT_EQ(run(ok, 3), Out(p::Right(std::pair<Int, Int>(6, 6))));
  auto used = p::bind(p::lift<p::StateTT<Int>>(p::pure<EK>(Int{9})),
                      [step](Int x) { return p::then(step, p::pure<SE>(x)); });
  EXPECT_EQ(run(used, 3), Out(p::Right(std::pair<Int, Int>(9, 6))));
  // A lifted stop ends the run before the state step.
  auto stop =
      p::then(p::lift<p::StateTT<Int>>(EK::throwE<Int>(String(U"no"))), p::then(step, SE::get()));
  EXPECT_EQ(run(stop, 3), Out(p::Left(String(U"no"))));
  // A map of a state step, and maps of maps beyond the depth the engine runs at once.
  auto mapped = SE::gets(twice);
  for (int i = 0; i < 20; ++i) mapped = p::fmap([](Int x) { return x + 1; }, mapped);
  EXPECT_EQ(run(mapped, 5), Out(p::Right(std::pair<Int, Int>(30, 5))));
  // Steps followed by steps, nested beyond that depth on both sides.
  p::Of<SE, Int> left = SE::get();
  p::Of<SE, Int> right = SE::get();
  for (int i = 0; i < 20; ++i) {
    left = p::then(p::then(step, left), SE::get());
    right = p::then(step, p::then(step, right));
  }
  EXPECT_EQ(run(left, 1), Out(p::Right(std::pair<Int, Int>(Int{1} << 20, Int{1} << 20))));
  EXPECT_EQ(run(right, 1), Out(p::Right(std::pair<Int, Int>(Int{1} << 40, Int{1} << 40))));
}

// Left-nested chains of maps and of steps followed by steps, 10^5 long, on the small stack.
TEST(Fused, LongChainsOfPartsOnSmallStack) {
  using RK = p::ReaderTK<Int, SK>;
  Int mappedState = 0, mappedValue = 0, thenState = 0;
  p::testing::onSmallStack([&] {
    p::Of<SK, Int> m = SK::gets([](Int s) { return s; });
    for (int i = 0; i < 100000; ++i) m = p::fmap([](Int x) { return x + 1; }, m);
    auto r = p::runIdentity(p::runStateT(m, 7));
    mappedValue = r.first;
    mappedState = r.second;
    p::Of<RK, Unit> t = p::pure<RK>(p::unit);
    for (int i = 0; i < 100000; ++i)
      t = p::then(t, p::lift<p::ReaderTT<Int>>(SK::modify([](Int s) { return s + 1; })));
    thenState = p::runIdentity(p::execStateT(p::runReaderT(t, 0), 0));
  });
  EXPECT_EQ(mappedValue, 100007);
  EXPECT_EQ(mappedState, 7);
  EXPECT_EQ(thenState, 100000);
}

}  // namespace foundry::transformers_fused_test
