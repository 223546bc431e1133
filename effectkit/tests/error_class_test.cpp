#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Error/Class.hpp"
#include "Control/Monad/Except.hpp"
#include "expect_throw.hpp"

using platform::Either;
using platform::IdentityK;
using platform::Int;
using platform::IO;
using platform::IOK;
using platform::Maybe;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace e = control_monad_error_class;

namespace {

using R = Either<String, Int>;
// tryError, catchError, withError, handleError, liftEither and mapError in one computation.
using Seen = std::tuple<R, Int, R, Int, Int, R>;
template <class K>
p::Of<K, Seen> program() {
  auto length = [](const String& s) { return p::pure<K>(Int(s.size())); };
  return p::bind(e::tryError(e::throwError<K, Int>(String(U"x"))), [=](const R& a) {
    return p::bind(e::catchError(e::throwError<K, Int>(String(U"abc")), length), [=](Int b) {
      return p::bind(e::tryError(e::withError([](const String& s) { return s + U"!"; },
                                              e::throwError<K, Int>(String(U"q")))),
                     [=](const R& c) {
                       return p::bind(e::handleError(length, p::pure<K>(Int{5})), [=](Int d) {
                         return p::bind(e::liftEither<K>(R(p::Right(Int{7}))), [=](Int f) {
                           auto same = e::mapError([](const auto& m) { return m; },
                                                   e::throwError<K, Int>(String(U"m")));
                           return p::fmap([=](const R& g) { return Seen(a, b, c, d, f, g); },
                                          e::tryError(same));
                         });
                       });
                     });
    });
  });
}

const Seen expected{R(p::Left(String(U"x"))), 3, R(p::Left(String(U"q!"))), 5, 7,
                    R(p::Left(String(U"m")))};

using Base = p::ExceptTK<String, IdentityK>;
template <class A>
A runBase(const p::ExceptT<String, IdentityK, A>& m) {
  return p::runIdentity(p::runExceptT(m)).fromRight();
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<Seen()> run;
};

}  // namespace

TEST(MonadError, EveryFormRunsTheSameProgram) {
  const std::vector<Case> cases = {
      {"Either", [] { return program<p::EitherK<String>>().fromRight(); }},
      {"ExceptT", [] { return runBase(program<Base>()); }},
      {"IdentityT", [] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>())); }},
      {"MaybeT", [] { return *runBase(p::runMaybeT(program<p::MaybeTK<Base>>())); }},
      {"ReaderT", [] { return runBase(p::runReaderT(program<p::ReaderTK<int, Base>>(), 0)); }},
      {"StateT", [] { return runBase(p::evalStateT(program<p::StateTK<int, Base>>(), 0)); }},
      {"StrictStateT",
       [] { return runBase(p::evalStateT(program<p::StrictStateTK<int, Base>>(), 0)); }},
      {"RWST",
       [] {
         return std::get<0>(runBase(p::runRWST(program<p::RWSTK<int, W, int, Base>>(), 0, 0)));
       }},
      {"StrictRWST",
       [] {
         return std::get<0>(
             runBase(p::runRWST(program<p::StrictRWSTK<int, W, int, Base>>(), 0, 0)));
       }},
      {"CPSRWST",
       [] {
         return std::get<0>(runBase(p::runRWST(program<p::CPSRWSTK<int, W, int, Base>>(), 0, 0)));
       }},
      {"WriterT", [] { return runBase(p::runWriterT(program<p::WriterTK<W, Base>>())).first; }},
      {"StrictWriterT",
       [] { return runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>())).first; }},
      {"CPSWriterT",
       [] { return runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>())).first; }},
      {"AccumT", [] { return runBase(p::evalAccumT(program<p::AccumTK<W, Base>>(), W{})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.run(), expected);
  }
}

TEST(MonadError, EitherAndMaybe) {
  using E = p::EitherK<String>;
  int calls = 0;
  auto h = [&calls](const String& s) {
    ++calls;
    return Either<String, int>(p::Right(int(s.size())));
  };
  EXPECT_EQ(e::catchError(Either<String, int>(p::Left(String(U"ab"))), h).fromRight(), 2);
  EXPECT_EQ(e::catchError(Either<String, int>(p::Right(9)), h).fromRight(), 9);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE((e::throwError<E, int>(String(U"z")).isLeft()));
  EXPECT_EQ(e::catchError(Maybe<int>(), [](Unit) { return Maybe<int>(4); }), Maybe<int>(4));
  EXPECT_EQ(e::catchError(Maybe<int>(1), [](Unit) { return Maybe<int>(4); }), Maybe<int>(1));
  EXPECT_EQ((e::throwError<p::MaybeK, int>(p::unit)), std::nullopt);
}

TEST(MonadError, IOCatchesExactlyTheIORecord) {
  auto record = p::userError(U"disk");
  auto handled = e::catchError(e::throwError<IOK, int>(record), [](const p::IOException& x) {
    return p::pure<IOK>(int(x.ioe_description().size()));
  });
  EXPECT_EQ(handled(), 4);
  // A platform operation's own I/O error is caught too.
  auto raised =
      e::catchError(IO<int>([]() -> int { p::throwErrnoWith(ENOENT, U"openFile", U"/nope"); }),
                    [](const p::IOException& x) {
                      return p::pure<IOK>(x.ioe_type() == p::IOErrorType::NoSuchThing ? 1 : 0);
                    });
  EXPECT_EQ(raised(), 1);
  // Another exception type passes unchanged and the handler does not run.
  int handlerRuns = 0;
  auto other = e::catchError(IO<int>([]() -> int { throw p::ErrorCall(U"not io"); }),
                             [&](const p::IOException&) {
                               ++handlerRuns;
                               return p::pure<IOK>(0);
                             });
  EXPECT_THROW_TEXT(other(), p::ErrorCall, U"not io");
  EXPECT_EQ(handlerRuns, 0);
  EXPECT_EQ(e::tryError(e::throwError<IOK, int>(record))().fromLeft(), record);
}

TEST(MonadError, ModifyErrorRaisesInTheInnerComputation) {
  using Inner = p::EitherK<Int>;
  auto failing = p::ExceptTK<String, Inner>::throwE<int>(String(U"four"));
  EXPECT_EQ(e::modifyError([](const String& s) { return Int(s.size()); }, failing).fromLeft(), 4);
  EXPECT_EQ(e::modifyError([](const String& s) { return Int(s.size()); },
                           p::pure<p::ExceptTK<String, Inner>>(3))
                .fromRight(),
            3);
}

TEST(MonadError, NothingOfMaybeTIsNoError) {
  using K = p::MaybeTK<Base>;
  int handlerRuns = 0;
  auto m = e::catchError(K::nothing<int>(), [&](const String&) {
    ++handlerRuns;
    return p::pure<K>(1);
  });
  EXPECT_EQ(runBase(p::runMaybeT(m)), std::nullopt);
  EXPECT_EQ(handlerRuns, 0);
}

TEST(ExceptModule, ReExportsExceptT) {
  namespace ex = control_monad_except;
  using K = p::ExceptTK<int, IdentityK>;
  EXPECT_EQ(p::runIdentity(p::runExceptT(ex::tryError(ex::throwError<K, char>(3))))
                .fromRight()
                .fromLeft(),
            3);
}
