// The generalBracket tables of the wrapping, reader, identity and RWS transformers.
#include "Control/Monad/Catch.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "trans_fixture.hpp"

namespace foundry::trans_bracket_test {

namespace {

namespace c = control_monad_catch;
using namespace platform;
using c::ExitCase;
using Log = std::vector<std::string>;

using trans_fixture::cs;
using trans_fixture::oops;

// A stop of MaybeT or ExceptT is an ordinary result of the IO below, not a raised exception, yet
// release must still run for it and see ExitCaseAbort. The last call on the unwrapped IO runs the
// bracket, so saw is meaningful only after that call.
TEST(GeneralBracket, MaybeTAndExceptT) {
  using MK = MaybeTK<IOK>;
  std::string saw;
  auto rel = [&](int, const auto& ec) {
    saw = utf8(show(ec));
    return pure<MK>(0);
  };
  auto nothing = MaybeT<IOK, int>(pure<IOK>(Maybe<int>()));
  EXPECT_EQ(runMaybeT(c::generalBracket(cs, pure<MK>(1), rel, [&](int) { return nothing; }))(),
            (Maybe<std::pair<int, int>>()));
  EXPECT_EQ(saw, "ExitCaseAbort");
  // Emptied so that the check below can tell a release that never ran from the abort recorded
  // above.
  saw.clear();
  EXPECT_EQ(runMaybeT(c::generalBracket(cs, nothing, rel, [&](int) { return pure<MK>(2); }))(),
            (Maybe<std::pair<int, int>>()));
  EXPECT_EQ(saw, "");  // neither use nor release ran

  using EK = ExceptTK<int, IOK>;
  auto left = [](int e) { return ExceptT<int, IOK, int>(pure<IOK>(Either<int, int>(Left(e)))); };
  // Use stops with Left 1 and release with Left 2: release's own stop replaces the one from use,
  // so 2 comes out, although release was still told of the abort.
  auto both = c::generalBracket(cs, pure<EK>(0),
                                [&](int, const ExitCase<int>& ec) {
                                  saw = utf8(show(ec));
                                  return left(2);
                                },
                                [&](int) { return left(1); });
  EXPECT_EQ(runExceptT(both)().fromLeft(), 2);
  EXPECT_EQ(saw, "ExitCaseAbort");
  saw.clear();
  // Here release succeeds, so its 0 is dropped and the Left 1 of use survives.
  auto useOnly = c::generalBracket(cs, pure<EK>(0),
                                   [&](int, const ExitCase<int>& ec) {
                                     saw = utf8(show(ec));
                                     return pure<EK>(0);
                                   },
                                   [&](int) { return left(1); });
  EXPECT_EQ(runExceptT(useOnly)().fromLeft(), 1);
  EXPECT_EQ(saw, "ExitCaseAbort");

  // A short-circuit of the ExceptT layer below reaches the user's release as abort.
  using MEK = MaybeTK<EK>;
  // The Left 7 belongs to the ExceptT under MaybeT, so runMaybeT leaves it alone and runExceptT
  // shows it; it must not turn into an empty Maybe.
  auto innerLeft = lift<MaybeTT>(left(7));
  auto nested = c::generalBracket(cs, pure<MEK>(0),
                                  [&](int, const ExitCase<int>& ec) {
                                    saw = utf8(show(ec));
                                    return pure<MEK>(0);
                                  },
                                  [&](int) { return innerLeft; });
  EXPECT_EQ(runExceptT(runMaybeT(nested))().fromLeft(), 7);
  EXPECT_EQ(saw, "ExitCaseAbort");
}

TEST(GeneralBracket, ReaderIdentityAndRWST) {
  using RK = ReaderTK<int, IOK>;
  trans_fixture::SeenExit exit;
  // With environment 3, acquire gives 3, use gives 3 * 3 = 9 and release gives 3 + 1 = 4; the
  // bracket pairs the result of use with that of release.
  auto r = c::generalBracket(cs, RK::ask(),
                             [&](int a, const ExitCase<int>& ec) {
                               exit.record(ec);
                               return pure<RK>(a + 1);
                             },
                             [](int a) { return Functor<RK>::fmap([a](int e) { return a * e; }, RK::ask()); });
  EXPECT_EQ(runReaderT(r, 3)(), (std::pair<int, int>(9, 4)));
  EXPECT_EQ(exit.text, "ExitCaseSuccess 9");
  using IK = IdentityTK<IOK>;
  auto i = c::generalBracket(cs, pure<IK>(1),
                             [&](int, const ExitCase<int>& ec) {
                               exit.record(ec);
                               return pure<IK>(0);
                             },
                             [](int) { return c::throwM<IK, int>(cs, oops()); });
  std::exception_ptr raised = trans_fixture::raisedBy([&] { runIdentityT(i)(); });
  EXPECT_TRUE(SomeException(raised).fromException<IOException>() != nullptr);
  EXPECT_EQ(exit.text, "ExitCaseException user error (oops)");
  // Compares pointers, so a different exception object with the same text would fail.
  EXPECT_TRUE(exit.exception == raised);

  using K = RWSTK<int, String, int, IOK>;
  // The state runs through the steps in order: acquire sets 1, use sets 2, release adds 100,
  // giving 102. The log joins in the same order, and use returns the environment 7.
  auto m = c::generalBracket(
      cs, Monad<K>::then(K::tell(U"a"), K::put(1)),
      [&](Unit, const ExitCase<int>& ec) {
        exit.record(ec);
        return Monad<K>::then(K::tell(U"r"), K::modify([](int s) { return s + 100; }));
      },
      [](Unit) { return Monad<K>::then(K::tell(U"u"), Monad<K>::then(K::put(2), K::ask())); });
  auto [bc, s, w] = runRWST(m, 7, 0)();
  EXPECT_EQ(bc.first, 7);
  EXPECT_EQ(s, 102);
  EXPECT_EQ(w, U"aur");
  EXPECT_EQ(exit.text, "ExitCaseSuccess 7");
}

}  // namespace

}  // namespace foundry::trans_bracket_test
