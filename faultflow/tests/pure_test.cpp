// Control.Monad.Catch.Pure: CatchT.
#include "Control/Monad/Catch/Pure.hpp"

#include <platform/control/fix.hpp>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::pure_test {

namespace {

namespace c = control_monad_catch;
namespace p = control_monad_catch_pure;
using namespace platform;
using c::ExitCase;

// Shared by the calls that need a call-site stack. CatchT failures are compared here by text, type
// or pointer, never by this stack.
const CallSiteStack cs;
using K = p::CatchTK<IdentityK>;
IOException oops() { return userError(U"oops"); }

// Gives the display text of a failure. A success yields fixed text instead of reading a Left that
// isn't there, so a mismatch shows up as an ordinary string difference.
template <class A>
std::string failureText(const Either<SomeException, A>& r) {
  return r.isLeft() ? utf8(r.fromLeft().show()) : "no failure";
}

TEST(CatchT, ThrowCatchAndFailuresAsValues) {
  // runCatch returns the failure as a Left; no C++ exception leaves the call, unlike the IO tests.
  EXPECT_EQ(failureText(p::runCatch(c::throwM<K, int>(cs, oops()))), "user error (oops)");
  EXPECT_EQ(p::runCatch(pure<K>(3)).fromRight(), 3);
  auto failed = c::throwM<K, int>(cs, oops());
  auto other = c::catchM<ErrorCall>(cs, failed, [](const ErrorCall&) { return pure<K>(1); });
  // The handler accepts ErrorCall only, so the IOException passes by. The two separate runs yield
  // the same pointer, which shows that the exception object is carried along and not rebuilt.
  EXPECT_EQ(p::runCatch(other).fromLeft().pointer(), p::runCatch(failed).fromLeft().pointer());
  // A failure of the handler is not caught again.
  auto again = c::catchM<IOException>(cs, failed, [](const IOException&) {
    return c::throwM<K, int>(cs, userError(U"handler"));
  });
  EXPECT_EQ(failureText(p::runCatch(again)), "user error (handler)");
  // A pattern failure becomes an IOException of type UserError with the message as its
  // description, so handlers for IOException see it too.
  auto f = p::runCatch(MonadFail<K>::fail<int>(U"msg"));
  const auto* io = f.fromLeft().fromException<IOException>();
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->ioe_type(), IOErrorType::UserError);
  EXPECT_EQ(io->ioe_description(), U"msg");
  EXPECT_EQ(p::runCatch(Alternative<K>::empty<int>()).fromLeft().fromException<IOException>()->ioe_description(),
            U"");
}

TEST(CatchT, ChoiceSeesTheInnerEffectsOfTheFailedBranch) {
  using SK = p::CatchTK<StateTK<int, IdentityK>>;
  // The state lies beneath the failure layer, so the 9 written before the throw is not undone by
  // it.
  auto m = Monad<SK>::then(lift<p::CatchTT>(StateTK<int, IdentityK>::put(9)), c::throwM<SK, int>(cs, oops()));
  auto n = lift<p::CatchTT>(StateTK<int, IdentityK>::get());
  // Starting from state 0, m writes 9 and fails, then n reads the state and returns 9. A choice
  // that rolled back the failed branch would give 0.
  auto r = runIdentity(runStateT(p::runCatchT(Alternative<SK>::alt(m, n)), 0));
  EXPECT_EQ(r.first.fromRight(), 9);
  // When both branches fail, the choice is a failure as well.
  auto ee = p::runCatch(Alternative<K>::alt(Alternative<K>::empty<int>(), Alternative<K>::empty<int>()));
  EXPECT_TRUE(ee.isLeft());
}

TEST(CatchT, ManyAndSome) {
  using SK = p::CatchTK<StateTK<int, IdentityK>>;
  using S = StateTK<int, IdentityK>;
  // Succeeds while the state is below 3.
  auto step = Monad<SK>::bind(lift<p::CatchTT>(S::get()), [](int s) {
    // This failure is what ends the repetition: starting at 0, the steps yield 0, 1 and 2, and the
    // fourth finds 3 and fails.
    if (s >= 3) return c::throwM<SK, int>(cs, oops());
    // Stores s + 1 but returns the old s, so the collected values begin at 0 and not at 1.
    return Monad<SK>::then(lift<p::CatchTT>(S::put(s + 1)), pure<SK>(s));
  });
  auto r = runIdentity(runStateT(p::runCatchT(p::many(step)), 0));
  EXPECT_EQ(r.first.fromRight(), (std::vector<int>{0, 1, 2}));
  auto failsAtOnce = c::throwM<K, int>(cs, oops());
  // many turns an immediate failure into a successful empty list, while some needs at least one
  // success and so fails.
  EXPECT_TRUE(p::runCatch(p::many(failsAtOnce)).fromRight().empty());
  EXPECT_TRUE(p::runCatch(p::some(failsAtOnce)).isLeft());
}

TEST(CatchT, GeneralBracketTable) {
  // Which of the three steps fail, the expected final text, and the expected trace of use and
  // release.
  struct Row {
    bool acquireFails, useFails, releaseFails;
    std::string result, ran;
  };
  // A failed acquire leaves the trace empty, so neither callback may run. If both use and release
  // fail, the final text is release's, yet the trace shows that release was still handed use's
  // exception.
  const Row rows[] = {
      {true, false, false, "user error (acquire)", ""},
      {false, true, true, "user error (release)", "use release:ExitCaseException user error (use)"},
      {false, false, true, "user error (release)", "use release:ExitCaseSuccess 1"},
      {false, true, false, "user error (use)", "use release:ExitCaseException user error (use)"},
      {false, false, false, "(1,2)", "use release:ExitCaseSuccess 1"},
  };
  for (const Row& r : rows) {
    std::string ran;
    // Stays empty unless release is given an exception, and is made anew for each row.
    std::exception_ptr released;  // the exception release was handed
    auto acquire = r.acquireFails ? c::throwM<K, int>(cs, userError(U"acquire")) : pure<K>(0);
    // The callbacks refer to r, ran and released by reference, so the bracket has to be run within
    // the same pass of the loop.
    auto m = c::generalBracket(
        cs, acquire,
        [&](int, const ExitCase<int>& ec) {
          // The leading space separates this entry from "use", which has been written before it.
          ran += " release:" + utf8(show(ec));
          if (ec.isException()) released = ec.exceptionValue().pointer();
          // Release yields 2 and use yields 1, which is where the "(1,2)" of the last row comes
          // from: use's value first.
          return r.releaseFails ? c::throwM<K, int>(cs, userError(U"release")) : pure<K>(2);
        },
        [&](int) {
          ran += "use";
          return r.useFails ? c::throwM<K, int>(cs, userError(U"use")) : pure<K>(1);
        });
    auto out = p::runCatch(m);
    std::string got = out.isLeft() ? failureText(out)
                                   : "(" + std::to_string(out.fromRight().first) + "," +
                                         std::to_string(out.fromRight().second) + ")";
    EXPECT_EQ(got, r.result);
    EXPECT_EQ(ran, r.ran);
    // A failed use whose release succeeds ends with the very failure release was handed.
    if (r.useFails && !r.releaseFails) {
      EXPECT_TRUE(out.fromLeft().pointer() == released);
    }
  }
}

// Kept quirk: CatchT's generalBracket skips release when the inner computation raises through the
// runtime (such an exception is not a CatchT failure).
TEST(CatchT, GeneralBracketSkipsReleaseOnRuntimeExceptions) {
  using IK = p::CatchTK<IOK>;
  bool released = false;
  // Lifting ioError puts the exception into the inner IO computation, where it travels as a C++
  // exception. It never becomes a Left, in contrast to the throwM used in the table above.
  auto m = c::generalBracket(cs, pure<IK>(0),
                             [&](int, const ExitCase<int>&) {
                               released = true;
                               return pure<IK>(0);
                             },
                             [](int) { return lift<p::CatchTT>(ioError<int>(oops())); });
  EXPECT_THROW(p::runCatchT(m)(), IOException);
  EXPECT_FALSE(released);
  // mask hands the identity as restore and leaves the thread's state alone.
  auto masked = c::mask<IK>(cs, [](auto restore) {
    return restore(lift<p::CatchTT>(io([] { return getMaskingState(); })));
  });
  EXPECT_EQ(p::runCatchT(masked)().fromRight(), MaskingState::Unmasked);
}

TEST(CatchT, ReaderAndWriterPassThrough) {
  using RK = p::CatchTK<ReaderTK<int, IdentityK>>;
  namespace r = control_monad_reader_class;
  // Only the failing part sees the environment raised by one, from 5 to 6.
  auto failing = r::local([](int e) { return e + 1; }, c::throwM<RK, int>(cs, oops()));
  auto afterCatch = Monad<RK>::then(c::catchM<IOException>(cs, failing, [](const IOException&) { return pure<RK>(0); }),
                                    r::ask<RK>());
  // The ask after the catch gives 5 and not 6, so the local change ends with the failing part.
  EXPECT_EQ(runIdentity(runReaderT(p::runCatchT(afterCatch), 5)).fromRight(), 5);

  using WK = p::CatchTK<WriterTK<String, IdentityK>>;
  namespace w = control_monad_writer_class;
  auto logged = Monad<WK>::then(w::tell<WK>(U"x"), c::throwM<WK, int>(cs, oops()));
  // The log lies beneath the failure layer, so listening to a failed computation still leaves "x"
  // in the output, although the result is a Left.
  auto listened = runIdentity(runWriterT(p::runCatchT(w::listen(logged))));
  EXPECT_TRUE(listened.first.isLeft());
  EXPECT_EQ(listened.second, U"x");
  namespace s = control_monad_state_class;
  using SK = p::CatchTK<StateTK<int, IdentityK>>;
  EXPECT_EQ(runIdentity(runStateT(p::runCatchT(s::get<SK>()), 4)).first.fromRight(), 4);
}

TEST(CatchT, FoldTraverseAndFix) {
  using LK = p::CatchTK<ListK>;
  // Here the outer layer is the list and each element is a success or a failure. The folds below
  // visit the two successes and skip the Left.
  p::CatchT<ListK, int> m(std::vector<Either<SomeException, int>>{
      Right(1), Left(SomeException::of(oops())), Right(2)});
  EXPECT_EQ(length(m), 2);
  EXPECT_EQ(toList(m), (std::vector<int>{1, 2}));
  EXPECT_FALSE(null(m));
  EXPECT_EQ(sum(m), 3);
  // Folds from the right: 1 - (2 - 0) = -1. Visiting the elements in the other order would give 2
  // - (1 - 0) = 1.
  EXPECT_EQ(foldr([](int x, int acc) { return x - acc; }, 0, m), -1);
  p::CatchT<ListK, int> none(std::vector<Either<SomeException, int>>{Left(SomeException::of(oops()))});
  // Folds with a starting value accept a structure without successes; the four below have none to
  // fall back on and raise an ErrorCall that names the fold.
  EXPECT_EQ(sum(none), 0);
  EXPECT_TRUE(toList(none).empty());
  EXPECT_THROW_TEXT(foldr1([](int a, int b) { return a + b; }, none), ErrorCall, U"foldr1: empty structure");
  EXPECT_THROW_TEXT(foldl1([](int a, int b) { return a + b; }, none), ErrorCall, U"foldl1: empty structure");
  EXPECT_THROW_TEXT(maximum(none), ErrorCall, U"maximum: empty structure");
  EXPECT_THROW_TEXT(minimum(none), ErrorCall, U"minimum: empty structure");
  static_cast<void>(sizeof(LK));

  p::CatchT<MaybeK, int> one(Maybe<Either<SomeException, int>>(Right(3)));
  // Each list element from the function yields a complete CatchT, so the 3 leads to two of them,
  // holding 3 and 4.
  auto traversed = traverse([](int x) { return std::vector<int>{x, x + 1}; }, one);
  ASSERT_EQ(traversed.size(), 2u);
  // Two layers come off here: the arrow goes through the Maybe, and fromRight through the Either.
  // Index 1 holds 3 + 1 = 4.
  EXPECT_EQ(p::runCatchT(traversed[1])->fromRight(), 4);

  // mfix whose body fails without looking at its argument gives that failure; demanding the
  // argument afterwards aborts with "empty mfix argument".
  Lazy<int> kept([] { return 0; });
  auto fixed = mfix<K, int>([&](const Lazy<int>& self) {
    // Keeps the lazy argument beyond the body without forcing it, so that it can be demanded after
    // the failure is known.
    kept = self;
    return c::throwM<K, int>(cs, oops());
  });
  EXPECT_TRUE(p::runCatch(fixed).isLeft());
  try {
    kept.force();
    FAIL();
  } catch (const ErrorCall& e) {
    EXPECT_EQ(e.message(), U"empty mfix argument");
    ASSERT_EQ(e.callStack().size(), 1u);
    EXPECT_EQ(e.callStack()[0].second.srcLocStartLine, 130);
  }
}

TEST(CatchT, MillionBindsOnTheSmallStack) {
  // Static, so the lambda without captures can pass it to EXPECT_EQ, which takes its arguments by
  // reference.
  static constexpr int n = 1'000'000;
  platform::testing::onSmallStack([] {
    auto m = pure<K>(0);
    // Nests to the left: every bind wraps the whole chain before it. A run that recursed once per
    // layer would need a million frames.
    for (int i = 0; i < n; ++i) m = Monad<K>::bind(m, [](int x) { return pure<K>(x + 1); });
    EXPECT_EQ(p::runCatch(m).fromRight(), n);
    using IK = p::CatchTK<IOK>;
    // Nests to the right: each step returns the next bind only while running. The std::function
    // lets the lambda call itself, and since it is captured by reference, loop must outlive the
    // run.
    std::function<p::CatchT<IOK, int>(int)> loop = [&](int k) {
      if (k == n) return pure<IK>(k);
      return Monad<IK>::bind(pure<IK>(k + 1), loop);
    };
    EXPECT_EQ(p::runCatchT(loop(0))().fromRight(), n);
  });
}

}  // namespace

}  // namespace foundry::pure_test
