// The interfaces and their implementations for the base computations.
#include "Control/Monad/Catch.hpp"

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "expect_throw.hpp"

namespace foundry::base_test {

namespace {

namespace c = control_monad_catch;
using namespace platform;
using MS = MaskingState;
using c::ExitCase;

// The default-built call-site stack handed to the throwing, catching and masking calls below.
// These tests compare results, exception identity and masking states, so its entries play no part
// in an expectation.
const CallSiteStack cs;
using ESome = Either<SomeException, int>;

// The display text of this exception is "user error (oops)", while its description is just "oops";
// checks must compare against the right one.
IOException oops() { return userError(U"oops"); }

TEST(ExitCaseShow, FollowsPrecedence) {
  EXPECT_EQ(show(c::ExitCaseSuccess(Int{5})), U"ExitCaseSuccess 5");
  String s;
  // Precedence 11 stands for an argument position, one above function application, so a
  // constructor with a payload has to be parenthesised there.
  Show<ExitCase<Int>>::showsPrec(11, c::ExitCaseSuccess(Int{5}), s);
  EXPECT_EQ(s, U"(ExitCaseSuccess 5)");
  // The payload is itself shown as an argument, which is why a negative number gets its own
  // parentheses even at the outer level.
  EXPECT_EQ(show(c::ExitCaseSuccess(Int{-3})), U"ExitCaseSuccess (-3)");
  // The buffer is used twice, so it is emptied to keep the first text out of the next comparison.
  s.clear();
  // A constructor without a payload needs no parentheses even at precedence 11.
  Show<ExitCase<Int>>::showsPrec(11, c::ExitCaseAbort<Int>(), s);
  EXPECT_EQ(s, U"ExitCaseAbort");
  // List elements are separated by commas and brackets, so a constructor with a payload stays bare
  // here.
  EXPECT_EQ(show(std::vector<ExitCase<Int>>{c::ExitCaseAbort<Int>(), c::ExitCaseSuccess(Int{1})}),
            U"[ExitCaseAbort,ExitCaseSuccess 1]");
  EXPECT_EQ(show(c::ExitCaseException<Int>(SomeException::of(threadKilled()))),
            U"ExitCaseException thread killed");
}

TEST(Handler, MappedHandlerKeepsItsExceptionType) {
  auto h = c::handler<IOException>([](const IOException&) { return pure<IOK>(Int{1}); });
  auto mapped = c::fmap([](Int x) { return x + 10; }, h);
  // tryHandle gives an empty optional for an exception the handler does not accept. The assertion
  // stops the test before the next line dereferences one; running that computation gives 1 + 10 =
  // 11.
  ASSERT_TRUE(mapped.tryHandle(SomeException::of(oops())).has_value());
  EXPECT_EQ((*mapped.tryHandle(SomeException::of(oops())))(), 11);
  // Mapping changes the result only: the mapped handler still turns down what the IOException
  // handler would.
  EXPECT_FALSE(mapped.tryHandle(SomeException::of(threadKilled())).has_value());
  // replace discards the handler's 1 and yields the string, so the result type changes while the
  // accepted exception type stays.
  auto replaced = c::replace(String(U"x"), h);
  EXPECT_EQ((*replaced.tryHandle(SomeException::of(oops())))(), U"x");
}

// Kept quirk: throwM of lists and Maybe drops the exception (the result carries nothing of it),
// so in a list computation it removes the branch that raised.
TEST(ThrowM, ListAndMaybeDropTheException) {
  // The branch for 2 becomes an empty list, so bind joins {1}, {} and {3} into {1, 3}.
  auto branches = platform::bind(std::vector<int>{1, 2, 3}, [](int x) {
    return x == 2 ? c::throwM<ListK, int>(cs, oops()) : std::vector<int>{x};
  });
  EXPECT_EQ(branches, (std::vector<int>{1, 3}));
  EXPECT_EQ((c::throwM<MaybeK, int>(cs, oops())), Maybe<int>());
}

TEST(ThrowM, QFailsWithTheDisplayText) {
  // The failure is kept as text, not as an exception object, so the exception's type can't be
  // recovered from the result.
  auto q = c::throwM<QK, int>(cs, oops());
  EXPECT_EQ(runQ(q), (Either<String, int>(Left(String(U"user error (oops)")))));
}

TEST(EitherRows, CatchAndBracket) {
  ESome failed = c::throwM<EitherK<SomeException>, int>(cs, oops());
  auto handled = c::catchM<IOException>(cs, failed, [](const IOException&) { return ESome(Right(7)); });
  EXPECT_EQ(handled.fromRight(), 7);
  // The stored exception is an IOException, so a handler for AsyncException is not run and the
  // input comes back. Comparing pointers rather than texts also rules out a rewrapped copy.
  auto passed = c::catchM<AsyncException>(cs, failed, [](const AsyncException&) { return ESome(Right(7)); });
  ASSERT_TRUE(passed.isLeft());
  EXPECT_EQ(passed.fromLeft().pointer(), failed.fromLeft().pointer());  // the identical Left

  std::vector<String> seen;
  // Records "1" for an exceptional exit and "0" for another one. Returning a Right matters: a Left
  // from release would replace the failure of use.
  auto release = [&](int, const ExitCase<int>& ec) {
    seen.push_back(show(ec.isException() ? 1 : 0));
    return ESome(Right(0));
  };
  auto r = c::generalBracket(cs, ESome(Right(1)), release, [&](int) { return failed; });
  EXPECT_EQ(r.fromLeft().pointer(), failed.fromLeft().pointer());
  // Both use and release fail here, and the failure of release is the one that remains: "rel"
  // instead of "oops".
  auto r2 = c::generalBracket(cs, ESome(Right(1)),
                              [&](int, const ExitCase<int>&) {
                                return c::throwM<EitherK<SomeException>, int>(cs, userError(U"rel"));
                              },
                              [&](int) { return failed; });
  EXPECT_EQ(utf8(r2.fromLeft().show()), "user error (rel)");
  // The result pairs use's value with release's value, in that order. Acquire gives 1, use gives 1
  // * 10 = 10 and release gives 1 + 1 = 2.
  auto ok = c::generalBracket(cs, ESome(Right(1)), [&](int a, const ExitCase<int>&) { return ESome(Right(a + 1)); },
                              [&](int a) { return ESome(Right(a * 10)); });
  EXPECT_EQ(ok.fromRight(), (std::pair<int, int>(10, 2)));
  // Only the first bracket was given the recording release, hence a single entry, and it marks an
  // exceptional exit.
  EXPECT_EQ(seen, (std::vector<String>{U"1"}));
}

TEST(IORows, MaskingTable) {
  // The state on entry, then the states expected in the body and under restore, first for mask and
  // then for uninterruptibleMask.
  struct Row {
    MS entered, maskBody, maskRestore, umaskBody, umaskRestore;
  };
  // Two rules show in the table: restore goes back to the state on entry, not to Unmasked, and
  // mask never weakens a thread that is already MaskedUninterruptible.
  const Row rows[] = {
      {MS::Unmasked, MS::MaskedInterruptible, MS::Unmasked, MS::MaskedUninterruptible, MS::Unmasked},
      {MS::MaskedInterruptible, MS::MaskedInterruptible, MS::MaskedInterruptible,
       MS::MaskedUninterruptible, MS::MaskedInterruptible},
      {MS::MaskedUninterruptible, MS::MaskedUninterruptible, MS::MaskedUninterruptible,
       MS::MaskedUninterruptible, MS::MaskedUninterruptible},
  };
  // A computation, not a value: it reads the masking state at the moment it runs, so the same
  // object can be placed in the body, under restore and at the end.
  auto state = io([] { return getMaskingState(); });
  for (const Row& r : rows) {
    SCOPED_TRACE(utf8(show(r.entered)));
    // Builds one body for either masking operation and returns the pair (state in the body, state
    // under restore). The operation comes in as a generic lambda because mask and
    // uninterruptibleMask are templates.
    auto probe = [&](auto op) {
      return op(cs, [&](auto restore) {
        return platform::bind(state, [restore, state](MS body) {
          return platform::fmap([body](MS inner) { return std::pair(body, inner); }, restore(state));
        });
      });
    };
    auto m = probe([](const auto& s, auto b) { return c::mask<IOK>(s, b); });
    auto u = probe([](const auto& s, auto b) { return c::uninterruptibleMask<IOK>(s, b); });
    // Runs both probes and then reads the state once more in a single computation, so the third
    // element shows whether the state on entry came back after normal exits.
    auto both = platform::bind(m, [u, state](auto pm) {
      return platform::bind(u, [pm, state](auto pu) {
        return platform::fmap([pm, pu](MS after) { return std::tuple(pm, pu, after); }, state);
      });
    });
    // The computation has to be run inside the callback, since masking states are read at run time
    // and not when the computation is built.
    auto [pm, pu, after] = withMaskingStateDirect(r.entered, [&] { return both(); });
    EXPECT_EQ(pm, std::pair(r.maskBody, r.maskRestore));
    EXPECT_EQ(pu, std::pair(r.umaskBody, r.umaskRestore));
    EXPECT_EQ(after, r.entered);
    // The state comes back after a raise, too.
    auto raising = c::mask<IOK>(cs, [](auto) { return ioError<int>(oops()); });
    EXPECT_THROW(withMaskingStateDirect(r.entered, [&] { return raising(); }), IOException);
    EXPECT_EQ(getMaskingState(), MS::Unmasked);
  }
}

TEST(IORows, GeneralBracketRunsAcquireAndReleaseMaskedAndRethrowsTheSameException) {
  std::vector<std::string> log;
  // Starts out null and is filled by release while the bracket runs, so the handler below can
  // compare the two exceptions.
  SomeException seen(nullptr);
  auto m = c::generalBracket(
      cs, io([&] { log.push_back("acquire " + utf8(show(getMaskingState()))); return 1; }),
      [&](int, const ExitCase<int>& ec) {
        // The returned computation runs after this callback has ended, so it takes its own copy of
        // ec; log and seen belong to the test and can be captured by reference.
        return io([&, ec] {
          log.push_back("release " + utf8(show(getMaskingState())));
          seen = ec.exceptionValue();
        });
      },
      [&](int) {
        return platform::bind(io([&] { log.push_back("use " + utf8(show(getMaskingState()))); }),
                              [](Unit) { return ioError<int>(userError(U"use")); });
      });
  try {
    m();
    FAIL();
  } catch (const IOException&) {
    // Wraps the exception being handled, so it has to be called inside the catch block.
    SomeException raised = SomeException::current();
    EXPECT_EQ(raised.pointer(), seen.pointer());  // the very exception release saw
  }
  EXPECT_EQ(log, (std::vector<std::string>{"acquire MaskedInterruptible", "use Unmasked",
                                           "release MaskedInterruptible"}));
  // A failing acquire runs neither use nor release.
  int runs = 0;
  auto failing = c::generalBracket(
      cs, ioError<int>(oops()), [&](int, const ExitCase<int>&) { return io([&] { ++runs; }); },
      [&](int) { return io([&] { return ++runs; }); });
  EXPECT_THROW(failing(), IOException);
  EXPECT_EQ(runs, 0);
}

TEST(IORows, CatchRunsTheHandlerMaskedAndPassesOthers) {
  // The protected computation is typed to return a masking state so that the handler can report
  // the one it runs in. The thread itself is Unmasked when m is called.
  auto m = c::catchM<IOException>(cs, ioError<MS>(oops()),
                                  [](const IOException&) { return io([] { return getMaskingState(); }); });
  EXPECT_EQ(m(), MS::MaskedInterruptible);
  auto other = c::catchM<AsyncException>(cs, ioError<int>(oops()),
                                         [](const AsyncException&) { return pure<IOK>(1); });
  EXPECT_THROW(other(), IOException);
}

TEST(STMRows, CatchDiscardsTheProtectedWrites) {
  auto tv = newTVarIO(1);
  auto body = platform::then(writeTVar(tv, 5), c::throwM<STMK, int>(cs, oops()));
  // The transaction goes on after the catch, and the handler reads the variable within it. It
  // finds 1 because the write of 5 was undone before the handler ran; 5 would mean the write had
  // survived.
  auto m = c::catchM<IOException>(cs, body, [tv](const IOException&) { return readTVar(tv); });
  EXPECT_EQ(atomically(m), 1);
}

TEST(Reflection, TypesAndInterfacesAreNamed) {
  struct Case {
    TyCon con;
    std::string name, module, kind;
  } cases[] = {
      {tyCon<c::ExitCase>(), "ExitCase", "Control.Monad.Catch", "Type -> Type"},
      {tyCon<c::Handler>(), "Handler", "Control.Monad.Catch", "(Type -> Type) -> Type -> Type"},
      {tyCon<c::MonadThrow>(), "MonadThrow", "Control.Monad.Catch", "(Type -> Type) -> Constraint"},
      {tyCon<c::MonadCatch>(), "MonadCatch", "Control.Monad.Catch", "(Type -> Type) -> Constraint"},
      {tyCon<c::MonadMask>(), "MonadMask", "Control.Monad.Catch", "(Type -> Type) -> Constraint"},
  };
  // The kinds tell the entries apart: ExitCase takes one type, Handler takes a computation type
  // and a result type, and the three interfaces end in Constraint because they describe
  // requirements, not values.
  for (const Case& k : cases) {
    EXPECT_EQ(utf8(tyConName(k.con)), k.name);
    EXPECT_EQ(utf8(tyConModule(k.con)), k.module);
    EXPECT_EQ(utf8(tyConPackage(k.con)), "faultflow");
    EXPECT_EQ(utf8(show(typeRepKind(mkTrCon(k.con)))), k.kind);
  }
}

}  // namespace

}  // namespace foundry::base_test
