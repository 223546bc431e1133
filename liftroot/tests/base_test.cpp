/*
 * Checks lifting by running lifted computations and comparing the results with what the base alone
 * gives. Base computations come back as they were, while a transformer layer adds just its neutral
 * part, such as an unchanged state or an empty log. Counters captured by reference show how often
 * an action or continuation runs, and the last test reads back the reflected names and kind.
 */
#include "Control/Monad/Base.hpp"

#include <functional>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

namespace foundry::base_test {

namespace {

namespace b = control_monad_base;
using namespace platform;

TEST(LiftBase, BaseComputationsAreTheirOwnBase) {
  static_assert(std::is_same_v<b::Base<IOK>, IOK>);
  // The search for the base passes both layers and stops at STMK.
  static_assert(std::is_same_v<b::Base<StateTK<int, ReaderTK<char, STMK>>>, STMK>);
  EXPECT_EQ(b::liftBase<MaybeK>(Maybe<int>(3)), Maybe<int>(3));
  EXPECT_EQ((b::liftBase<EitherK<String>>(Either<String, int>(Left(String(U"e"))))),
            (Either<String, int>(Left(String(U"e")))));
  EXPECT_EQ(b::liftBase<ListK>(std::vector<int>{1, 2}), (std::vector<int>{1, 2}));
  EXPECT_EQ(runIdentity(b::liftBase<IdentityK>(Identity<int>{4})), 4);
  std::function<int(int)> f = [](int r) { return r + 1; };
  // A function is a computation that reads its argument: 1 + 1 = 2.
  EXPECT_EQ(b::liftBase<FunctionK<int>>(f)(1), 2);
  auto tv = newTVarIO(9);
  EXPECT_EQ(atomically(b::liftBase<STMK>(readTVar(tv))), 9);
}

TEST(LiftBase, ThroughStateOverReaderOverIORunsOnceAndKeepsTheState) {
  using K = StateTK<int, ReaderTK<char, IOK>>;
  int runs = 0;
  auto m = b::liftBase<K>(io([&] { return ++runs * 10; }));
  // The count is 1 after this first run, so lifting alone ran nothing: the value is 1 * 10 and the
  // state 7 is handed back.
  auto r = runReaderT(runStateT(m, 7), 'x')();
  EXPECT_EQ(r, (std::pair<int, int>(10, 7)));
  EXPECT_EQ(runs, 1);
  // Another run runs the same lifted action again.
  EXPECT_EQ(runReaderT(runStateT(m, 8), 'y')(), (std::pair<int, int>(20, 8)));
}

TEST(LiftBase, LogsAndStatesOfEveryForm) {
  using W = String;
  auto base = Maybe<int>(5);
  EXPECT_EQ(runWriterT(b::liftBase<WriterTK<W, MaybeK>>(base)), (Maybe<std::pair<int, W>>({5, W()})));
  EXPECT_EQ(runWriterT(b::liftBase<StrictWriterTK<W, MaybeK>>(base)),
            (Maybe<std::pair<int, W>>({5, W()})));
  // This form is given a starting log, which must come out unchanged, not replaced by an empty
  // one.
  EXPECT_EQ(runWriterTFrom(b::liftBase<CPSWriterTK<W, MaybeK>>(base), W(U"so far")),
            (Maybe<std::pair<int, W>>({5, W(U"so far")})));
  // The tuple holds value, state and log, in that order.
  EXPECT_EQ(runRWST(b::liftBase<RWSTK<char, W, int, MaybeK>>(base), 'r', 3),
            (Maybe<std::tuple<int, int, W>>({5, 3, W()})));
  EXPECT_EQ(runRWSTFrom(b::liftBase<CPSRWSTK<char, W, int, MaybeK>>(base), 'r', 3, W(U"w")),
            (Maybe<std::tuple<int, int, W>>({5, 3, W(U"w")})));
  // The outer `Maybe` is the base, the inner one the layer's result.
  EXPECT_EQ(runMaybeT(b::liftBase<MaybeTK<MaybeK>>(base)), Maybe<Maybe<int>>(Maybe<int>(5)));
  EXPECT_EQ((runExceptT(b::liftBase<ExceptTK<String, MaybeK>>(base))),
            (Maybe<Either<String, int>>(Either<String, int>(Right(5)))));
}

TEST(LiftBase, ContTHandsTheValueToTheContinuationOncePerRun) {
  using K = ContTK<int, IOK>;
  int calls = 0;
  auto m = b::liftBase<K>(pure<IOK>(4));
  // The continuation gets 4 and gives 8; the final call runs the resulting IO.
  EXPECT_EQ(runContT(m, [&](int x) { ++calls; return pure<IOK>(x * 2); })(), 8);
  EXPECT_EQ(calls, 1);
}

TEST(LiftBaseDefault, MatchesTheTransformersRow) {
  using K = ReaderTK<int, IOK>;
  auto act = pure<IOK>(3);
  auto a = b::liftBaseDefault<MaybeTT, K>(act);
  auto c = b::liftBase<MaybeTK<K>>(act);
  EXPECT_EQ(runReaderT(runMaybeT(a), 0)(), runReaderT(runMaybeT(c), 0)());
}

TEST(Reflection, MonadBaseIsNamed) {
  TyCon con = tyCon<b::MonadBase>();
  EXPECT_EQ(utf8(tyConName(con)), "MonadBase");
  EXPECT_EQ(utf8(tyConModule(con)), "Control.Monad.Base");
  EXPECT_EQ(utf8(tyConPackage(con)), "liftroot");
  EXPECT_EQ(utf8(show(typeRepKind(mkTrCon(con)))), "(Type -> Type) -> (Type -> Type) -> Constraint");
}

}  // namespace

}  // namespace foundry::base_test
