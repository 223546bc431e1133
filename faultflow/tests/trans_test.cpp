// The implementations for the transformers: call-site entries, throwM, catch, mask, and
// the generalBracket tables of the state and writer transformers (the others' are in
// trans_bracket_test.cpp).
#include "Control/Monad/Catch.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "trans_fixture.hpp"

namespace foundry {
namespace control_monad_catch {
// A computation that records the call-site stack its throwM is given.
template <>
struct MonadThrow<platform::EitherK<platform::CallStack>> {
  // Returns the stack as a Left and ignores the exception, so a test can read which entries the
  // layers above added before the throw reached this base monad.
  template <class A, class E>
  static platform::Either<platform::CallStack, A> throwM(const CallSiteStack& cs, const E&) {
    return platform::Left(cs.entries());
  }
};
}  // namespace control_monad_catch

namespace trans_test {

namespace {

namespace c = control_monad_catch;
using namespace platform;
using c::ExitCase;
using Log = std::vector<std::string>;

using trans_fixture::cs;
using trans_fixture::oops;

// Each layer puts its entry in front while passing the throw down, so the innermost layer comes
// first: s[0] is from ReaderT, s[1] from StateT and s[2] is the caller's f.
TEST(CallSites, EachLayerAddsItsEntryUnlessFrozen) {
  using Base = EitherK<CallStack>;
  constexpr SrcLoc caller{"app", "Main", "Main", 1, 1, 1, 2};
  CallSiteStack given(CallStack{{U"f", caller}});
  auto strict = runReaderT(
      runStateT(c::throwM<StrictStateTK<int, ReaderTK<int, Base>>, int>(given, oops()), 0), 0);
  ASSERT_TRUE(strict.isLeft());
  const CallStack& s = strict.fromLeft();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].first, U"throwM");
  EXPECT_EQ(s[0].second, (SrcLoc{"faultflow", "Control.Monad.Catch", "Control/Monad/Catch", 490, 21, 490, 27}));
  EXPECT_EQ(s[1].second.srcLocStartLine, 465);
  EXPECT_EQ(s[2].first, U"f");
  auto lazy = runReaderT(runStateT(c::throwM<StateTK<int, ReaderTK<int, Base>>, int>(given, oops()), 0), 0);
  EXPECT_EQ(lazy.fromLeft()[1].second.srcLocStartLine, 437);
  // Frozen: exactly the given stack, through any number of layers.
  using Deep = MaybeTK<ExceptTK<int, IdentityTK<StateTK<int, ReaderTK<int, Base>>>>>;
  // The runners peel the layers from the outside in: MaybeT, ExceptT, IdentityT, StateT, then
  // ReaderT. Not one of the five may add an entry to a frozen stack.
  auto frozen = runReaderT(
      runStateT(runIdentityT(runExceptT(runMaybeT(c::throwM<Deep, int>(given.freeze(), oops())))), 0), 0);
  EXPECT_EQ(frozen.fromLeft(), given.entries());
}

TEST(ThrowM, ListStateYieldsNoBranchAndContTSkipsTheContinuation) {
  // Throwing in the list gives the empty list, so no pair of value and state is left, not even one
  // holding the starting 3.
  auto st = runStateT(c::throwM<StateTK<int, ListK>, int>(cs, oops()), 3);
  EXPECT_TRUE(st.empty());
  bool called = false;
  // The exception is raised in the IO below when the computation runs, so there is no x to hand to
  // the continuation.
  auto k = c::throwM<ContTK<int, IOK>, int>(cs, oops());
  EXPECT_THROW(runContT(k, [&](int x) { called = true; return pure<IOK>(x); })(), IOException);
  EXPECT_FALSE(called);
}

TEST(Catch, StateRestartsFromTheEntryStateAndMaybeNothingIsNotCaught) {
  using K = StateTK<int, IOK>;
  // The put of 10 is lost because an exception in IO carries no state; the handler starts again
  // from the entry state 1 and get returns it, hence (1, 1).
  auto p = Monad<K>::then(K::put(10), c::throwM<K, int>(cs, oops()));
  auto m = c::catchM<IOException>(cs, p, [](const IOException&) { return K::get(); });
  EXPECT_EQ(runStateT(m, 1)(), (std::pair<int, int>(1, 1)));

  using MK = MaybeTK<IOK>;
  bool ran = false;
  // The IO succeeds with an empty Maybe, so even a handler for SomeException has nothing to catch.
  auto nothing = MaybeT<IOK, int>(pure<IOK>(Maybe<int>()));
  auto mm = c::catchM<SomeException>(cs, nothing, [&](const SomeException&) {
    ran = true;
    return pure<MK>(1);
  });
  EXPECT_EQ(runMaybeT(mm)(), Maybe<int>());
  EXPECT_FALSE(ran);
}

TEST(Mask, StateRestoreRunsFromTheCurrentStateAndKeepsItsChanges) {
  using K = StateTK<int, IOK>;
  // Reads the masking state anew each time it runs: unmasked inside restore, masked again after
  // it, and that last reading becomes the result. The state goes from 0 to 5, then doubles to 10
  // under restore and stays so.
  auto seen = lift<StateTT<int>>(io([] { return getMaskingState(); }));
  auto m = c::mask<K>(cs, [seen](auto restore) {
    auto inner = Monad<K>::bind(seen, [](MaskingState ms) {
      EXPECT_EQ(ms, MaskingState::Unmasked);
      return K::modify([](int s) { return s * 2; });
    });
    return Monad<K>::then(K::put(5), Monad<K>::then(restore(inner), seen));
  });
  auto [masked, final] = runStateT(m, 0)();
  EXPECT_EQ(masked, MaskingState::MaskedInterruptible);
  EXPECT_EQ(final, 10);
}

TEST(GeneralBracket, StateT) {
  using K = StrictStateTK<std::string, IOK>;
  struct Row {
    bool raise;
    std::string releaseSaw, finalState, exitCase;
  };
  // When use raises, its state change is lost with the exception, so release starts from the "acq"
  // that acquire left, not from "acq use". The raising row yields no final state, and its
  // finalState is not read.
  for (Row r : {Row{false, "acq use", "acq use rel", "ExitCaseSuccess 1"},
                Row{true, "acq", "", "ExitCaseException user error (oops)"}}) {
    SCOPED_TRACE(r.raise);
    std::string saw;
    trans_fixture::SeenExit exit;
    auto m = c::generalBracket(
        cs, K::put("acq"),
        [&](Unit, const ExitCase<int>& ec) {
          exit.record(ec);
          return Monad<K>::bind(K::get(), [&](const std::string& s) {
            saw = s;
            return K::put(s + " rel");
          });
        },
        [&](Unit) {
          auto changed = K::modify([](std::string s) { return s + " use"; });
          return r.raise ? Monad<K>::then(changed, c::throwM<K, int>(cs, oops()))
                         : Monad<K>::then(changed, pure<K>(1));
        });
    if (r.raise) {
      std::exception_ptr left = trans_fixture::raisedBy([&] { runStateT(m, "")(); });
      EXPECT_TRUE(SomeException(left).fromException<IOException>() != nullptr);
      EXPECT_TRUE(exit.exception == left);  // the very exception that ended use
    } else {
      EXPECT_EQ(runStateT(m, "")().second, r.finalState);
    }
    EXPECT_EQ(saw, r.releaseSaw);
    EXPECT_EQ(exit.text, r.exitCase);
  }
}

TEST(GeneralBracket, WriterT) {
  using W = String;
  using K = WriterTK<W, IOK>;
  // Both runs overwrite this record, so the success display must be checked before the raising
  // run. When use raises, the log is lost with the exception, which leaves only the exit case and
  // the exception to compare.
  trans_fixture::SeenExit exit;
  auto run = [&](bool raise) {
    return c::generalBracket(
        cs, K::tell(U"a"),
        [&](Unit, const ExitCase<Unit>& ec) {
          exit.record(ec);
          return K::tell(U"r");
        },
        [raise](Unit) {
          return raise ? Monad<K>::then(K::tell(U"u"), c::throwM<K, Unit>(cs, oops())) : K::tell(U"u");
        });
  };
  EXPECT_EQ(runWriterT(run(false))().second, U"aur");
  EXPECT_EQ(exit.text, "ExitCaseSuccess ()");
  std::exception_ptr left = trans_fixture::raisedBy([&] { runWriterT(run(true))(); });
  EXPECT_TRUE(SomeException(left).fromException<IOException>() != nullptr);
  EXPECT_EQ(exit.text, "ExitCaseException user error (oops)");
  EXPECT_TRUE(exit.exception == left);
}

}  // namespace

}  // namespace trans_test
}  // namespace foundry
