// The helpers built on the interfaces.
#include "Control/Monad/Catch.hpp"

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace foundry {
namespace helpers_test {

// A computation that records the call-site stacks its throwM and catchM are given.
struct Rec {
  // The entries of the stack passed to throwM, kept in the failure so that a test can tell which
  // helper raised it.
  platform::CallStack stack;
  platform::SomeException e;
};
// Overwritten by each catchM on this type, so it holds the latest catch only. A test has to read
// it before it starts another catch.
inline platform::CallSiteStack lastCatchStack;

}  // namespace helpers_test

namespace control_monad_catch {
// A specialization has to sit in the namespace of its primary template and come before the first
// use that would instantiate it, hence the step out of helpers_test and back.
template <>
struct MonadThrow<platform::EitherK<helpers_test::Rec>> {
  template <class A, class E>
  static platform::Either<helpers_test::Rec, A> throwM(const CallSiteStack& cs, const E& e) {
    return platform::Left(helpers_test::Rec{cs.entries(), detail::toException(e)});
  }
};
template <>
struct MonadCatch<platform::EitherK<helpers_test::Rec>> {
  template <class E, class M, class H>
  static M catchM(const CallSiteStack& cs, const M& m, H h) {
    // Recorded before the outcome is examined, so the stack is noted even when m succeeded or the
    // exception has another type.
    helpers_test::lastCatchStack = cs;
    // The handler runs only for a Left whose exception is an E. A success and an exception of
    // another type both fall through, the latter with its original stack intact.
    if (m.isLeft())
      if (const E* e = detail::fromException<E>(m.fromLeft().e)) return h(*e);
    return m;
  }
};
}  // namespace control_monad_catch

namespace helpers_test {

namespace {

namespace c = control_monad_catch;
using namespace platform;
using c::ExitCase;

const CallSiteStack cs;
IOException oops() { return userError(U"oops"); }
using R = Either<String, int>;

TEST(Catches, FirstAcceptingHandlerWinsAndNoneRaisesAgain) {
  auto failing = ioError<std::string>(oops());
  using H = c::Handler<IOK, std::string>;
  // Ordered so that the first handler rejects the IOException, the second accepts it and the third
  // would accept it too; "io" therefore proves that the search stops at the first match.
  std::vector<H> hs{c::handler<AsyncException>([](const AsyncException&) { return pure<IOK>(std::string("async")); }),
                    c::handler<IOException>([](const IOException&) { return pure<IOK>(std::string("io")); }),
                    c::handler<Exception>([](const Exception&) { return pure<IOK>(std::string("any")); })};
  EXPECT_EQ(c::catches(cs, failing, hs)(), "io");
  // The general handler stands before the exact one, so "some" shows that position decides and not
  // how closely the type fits.
  std::vector<H> someFirst{c::handler<SomeException>([](const SomeException&) { return pure<IOK>(std::string("some")); }),
                           hs[1]};
  EXPECT_EQ(c::catches(cs, failing, someFirst)(), "some");
  // With no handler to accept it, the exception is raised again when the computation runs, not
  // when catches is called.
  EXPECT_THROW(c::catches(cs, failing, std::vector<H>{})(), IOException);
}

TEST(CatchIf, RaisesAgainWithItsEntryWhileHandleIfAddsNone) {
  constexpr SrcLoc caller{"app", "Main", "Main", 1, 1, 1, 2};
  // A stack with the single entry "f", which lets the checks below separate the caller's entry
  // from entries added by the helpers.
  CallSiteStack given(CallStack{{U"f", caller}});
  using K = EitherK<Rec>;
  // Thrown with an empty stack, so entries found in a later result must come from the helper that
  // raised the exception again.
  auto failing = c::throwM<K, int>(CallSiteStack(), oops());
  auto reject = [](const IOException&) { return false; };
  auto never = [](const IOException&) { return pure<K>(0); };
  // The predicate rejects, so the exception is raised again with the given stack plus one new
  // entry: "throwM" on top and the caller's "f" beneath it.
  auto r = c::catchIf<IOException>(given, reject, failing, never);
  ASSERT_TRUE(r.isLeft());
  const CallStack& st = r.fromLeft().stack;
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].first, U"throwM");
  EXPECT_EQ(st[0].second, (SrcLoc{"faultflow", "Control.Monad.Catch", "Control/Monad/Catch", 798, 73, 798, 79}));
  EXPECT_EQ(st[1].first, U"f");
  // The stack that reached catchM is frozen and equals the given one, so the catching half of
  // catchIf shows no entry of its own.
  EXPECT_TRUE(lastCatchStack.isFrozen());
  EXPECT_EQ(lastCatchStack.entries(), given.entries());
  // The same rejection through handleIf, which takes the handler before the computation. The new
  // failure carries just "f", one entry where catchIf gave two.
  auto handled = c::handleIf<IOException>(given, reject, never, failing);
  EXPECT_EQ(handled.fromLeft().stack, given.entries());
  // catches raises again with its own entry.
  auto cs2 = c::catches(given, failing, std::vector<c::Handler<K, int>>{});
  // The top entry names a different source line from the one catchIf reports, so the two helpers
  // can be told apart by their stacks.
  EXPECT_EQ(cs2.fromLeft().stack[0].second.srcLocStartLine, 849);

  // In IO: a rejected exception passes on; an accepted one is handled.
  auto p = ioError<int>(oops());
  auto h = [](const IOException&) { return pure<IOK>(1); };
  EXPECT_THROW((c::catchIf<IOException>(cs, [](const IOException&) { return false; }, p, h))(), IOException);
  EXPECT_EQ((c::handleIf<IOException>(cs, [](const IOException&) { return true; }, h, p))(), 1);
  // The selector turns the exception into 4, and the handler receives that 4 instead of the
  // exception.
  EXPECT_EQ((c::catchJust<IOException>(cs, [](const IOException&) { return Maybe<int>(4); }, p,
                                        [](int y) { return pure<IOK>(y); }))(),
            4);
}

TEST(Try, TypedAndSelected) {
  // The return type is spelled out because a lambda that only throws would be deduced as void.
  auto asyncFail = io([]() -> int { throw threadKilled(); });
  EXPECT_THROW(c::tryM<IOException>(cs, asyncFail)(), AsyncException);
  EXPECT_EQ(c::tryM<IOException>(cs, pure<IOK>(3))().fromRight(), 3);
  EXPECT_TRUE(c::tryM<IOException>(cs, ioError<int>(oops()))().isLeft());
  // Accepts only the description "oops" and maps it to 1; an empty Maybe means the exception is
  // raised again.
  auto sel = [](const IOException& e) { return e.ioe_description() == U"oops" ? Maybe<int>(1) : Maybe<int>(); };
  // Left holds the selector's 1, not the exception itself.
  EXPECT_EQ(c::tryJust<IOException>(cs, sel, ioError<int>(oops()))().fromLeft(), 1);
  EXPECT_THROW(c::tryJust<IOException>(cs, sel, ioError<int>(userError(U"other")))(), IOException);
}

TEST(OnException, CleanUpRunsAndItsOwnFailureWins) {
  int ran = 0;
  EXPECT_THROW(c::onException(cs, ioError<int>(oops()), io([&] { ++ran; }))(), IOException);
  EXPECT_EQ(ran, 1);
  try {
    // The clean-up fails as well, and its exception takes the place of "oops".
    c::onException(cs, ioError<int>(oops()), ioError<Unit>(userError(U"cleanup")))();
    FAIL();
  } catch (const IOException& e) {
    EXPECT_EQ(e.ioe_description(), U"cleanup");
  }
}

// Kept quirk: a failing release hides use's exception (the exception that triggered it is lost).
TEST(Bracket, FailingReleaseHidesUsesException) {
  auto m = c::bracket(cs, pure<IOK>(0), [](int) { return ioError<Unit>(userError(U"release")); },
                      [](int) { return ioError<int>(userError(U"use")); });
  try {
    m();
    FAIL();
  } catch (const IOException& e) {
    EXPECT_EQ(e.ioe_description(), U"release");
  }
  // The main computation succeeds with 1, yet the failing finalizer turns the whole result into a
  // failure.
  auto f = c::finally(cs, pure<IOK>(1), ioError<Unit>(userError(U"finalizer")));
  EXPECT_THROW(f(), IOException);
}

TEST(Bracket, ShortCircuitReleasesAndOnErrorOnlyOnFailure) {
  using MK = MaybeTK<IOK>;
  int released = 0;
  auto nothing = MaybeT<IOK, int>(pure<IOK>(Maybe<int>()));
  // Use ends with Nothing, without an exception. Release still has to run exactly once, or a short
  // circuit would leak what was acquired.
  auto m = c::bracket(cs, pure<MK>(0), [&](int) { return lift<MaybeTT>(io([&] { ++released; })); },
                      [&](int) { return nothing; });
  EXPECT_EQ(runMaybeT(m)(), Maybe<int>());
  EXPECT_EQ(released, 1);
  int cleaned = 0;
  auto ok = c::bracketOnError(cs, pure<IOK>(0), [&](int) { return io([&] { ++cleaned; }); },
                              [](int) { return pure<IOK>(5); });
  EXPECT_EQ(ok(), 5);
  EXPECT_EQ(cleaned, 0);
  // The counter was 0 after the successful run above, so the 1 comes from this failure alone; the
  // onError call below then brings it to 2.
  auto bad = c::bracketOnError(cs, pure<IOK>(0), [&](int) { return io([&] { ++cleaned; }); },
                               [](int) { return ioError<int>(oops()); });
  EXPECT_THROW(bad(), IOException);
  EXPECT_EQ(cleaned, 1);
  EXPECT_THROW(c::onError(cs, ioError<int>(oops()), io([&] { ++cleaned; }))(), IOException);
  EXPECT_EQ(cleaned, 2);
}

TEST(Mask_, RunsMaskedAndLeavesTheThreadUnmasked) {
  // Takes a plain computation and offers no restore, so the whole of it runs masked.
  EXPECT_EQ(c::mask_(cs, io([] { return getMaskingState(); }))(), MaskingState::MaskedInterruptible);
  EXPECT_EQ(c::uninterruptibleMask_(cs, io([] { return getMaskingState(); }))(),
            MaskingState::MaskedUninterruptible);
  EXPECT_EQ(getMaskingState(), MaskingState::Unmasked);
}

}  // namespace

}  // namespace helpers_test
}  // namespace foundry
