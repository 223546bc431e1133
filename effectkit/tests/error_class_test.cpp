/*
 * Exercises raising, catching and converting errors on Either, Maybe, IO and small ExceptT stacks.
 * Handlers count their runs in captured locals, which separates a handler that was skipped from
 * one that ran without changing the result. IO and the transformer stacks produce nothing until
 * they are called or passed to a runner, so those expectations always run the computation first.
 */
#include <gtest/gtest.h>

#include "Control/Monad/Error/Class.hpp"
#include "Control/Monad/Except.hpp"
#include "expect_throw.hpp"

namespace foundry::error_class_test {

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

using Base = p::ExceptTK<String, IdentityK>;
template <class A>
A runBase(const p::ExceptT<String, IdentityK, A>& m) {
  // Requires a base that succeeded, because fromRight reads the Right side; a failure has to be
  // caught inside m.
  return p::runIdentity(p::runExceptT(m)).fromRight();
}

}  // namespace

TEST(MonadError, EitherAndMaybe) {
  using E = p::EitherK<String>;
  int calls = 0;
  auto h = [&calls](const String& s) {
    ++calls;
    return Either<String, int>(p::Right(int(s.size())));
  };
  EXPECT_EQ(e::catchError(Either<String, int>(p::Left(String(U"ab"))), h).fromRight(), 2);
  EXPECT_EQ(e::catchError(Either<String, int>(p::Right(9)), h).fromRight(), 9);
  // Left "ab" reached the handler and gave its size, 2, while Right 9 passed it by, hence one run
  // for two calls.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE((e::throwError<E, int>(String(U"z")).isLeft()));
  // An empty Maybe carries no error value, so its handler takes Unit.
  EXPECT_EQ(e::catchError(Maybe<int>(), [](Unit) { return Maybe<int>(4); }), Maybe<int>(4));
  EXPECT_EQ(e::catchError(Maybe<int>(1), [](Unit) { return Maybe<int>(4); }), Maybe<int>(1));
  EXPECT_EQ((e::throwError<p::MaybeK, int>(p::unit)), std::nullopt);
}

TEST(MonadError, IOCatchesExactlyTheIORecord) {
  auto record = p::userError(U"disk");
  auto handled = e::catchError(e::throwError<IOK, int>(record), [](const p::IOException& x) {
    return p::pure<IOK>(int(x.ioe_description().size()));
  });
  // The record is thrown and caught only during this call; "disk" has 4 characters.
  EXPECT_EQ(handled(), 4);
  // A platform operation's own I/O error is caught too.
  auto raised =
      e::catchError(IO<int>([]() -> int { p::throwErrnoWith(ENOENT, U"openFile", U"/nope"); }),
                    [](const p::IOException& x) {
                      // The ENOENT raised above is classified as NoSuchThing, so 1 shows that the
                      // handler saw the right kind of error.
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
  // The converted error lands in the inner Either, so fromLeft reads it without runExceptT; "four"
  // becomes 4.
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
  // The ExceptT base succeeds here with an empty Maybe, so catchError finds no error to handle.
  EXPECT_EQ(runBase(p::runMaybeT(m)), std::nullopt);
  EXPECT_EQ(handlerRuns, 0);
}

TEST(ExceptModule, ReExportsExceptT) {
  namespace ex = control_monad_except;
  using K = p::ExceptTK<int, IdentityK>;
  // fromRight passes the outer layer, where tryError succeeded, and fromLeft then reads the caught
  // 3.
  EXPECT_EQ(p::runIdentity(p::runExceptT(ex::tryError(ex::throwError<K, char>(3))))
                .fromRight()
                .fromLeft(),
            3);
}

}  // namespace foundry::error_class_test
