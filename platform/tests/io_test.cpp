#include <gtest/gtest.h>

#include <pthread.h>

#include <exception>
#include <string>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/exception.hpp>

#include "expect_throw.hpp"

namespace foundry::io_test {

using platform::Int;
using platform::IO;
using platform::IOK;
using platform::SomeException;
using platform::Unit;
namespace p = platform;

TEST(IO, RunsAnewEachTimeItIsCalled) {
  int runs = 0;
  IO<int> count = p::io([&runs] { return ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(count(), 2);
  IO<Unit> nothing = p::io([&runs] { runs += 10; });
  nothing();
  EXPECT_EQ(runs, 12);
}

TEST(IO, BindRunsStepsInOrder) {
  std::string trace;
  auto step = [&trace](char c) { return p::io([&trace, c] { trace += c; }); };
  auto m = p::bind(step('a'), [&](Unit) { return p::then(step('b'), p::pure<IOK>(7)); });
  auto n = p::fmap([](int x) { return x * 2; }, m);
  EXPECT_EQ(trace, "");
  EXPECT_EQ(n(), 14);
  EXPECT_EQ(trace, "ab");
}

TEST(IO, IoErrorRaisesTheRecord) {
  EXPECT_THROW_TEXT(p::ioError<int>(p::userError(U"no luck"))(), p::IOException,
                    U"user error (no luck)");
}

TEST(CatchException, HandlesDeclinesAndPassesValues) {
  auto failing = IO<int>([]() -> int { throw p::ErrorCall(U"boom"); });
  auto handled = p::catchException(failing, [](const SomeException& e) {
    return p::pure<IOK>(static_cast<int>(e.show().size()));
  });
  EXPECT_EQ(handled(), 4);

  // A handler that rethrows passes the same exception on to the next handler out.
  auto declined =
      p::catchException(failing, [](const SomeException& e) -> IO<int> { e.rethrow(); });
  EXPECT_THROW_TEXT(declined(), p::ErrorCall, U"boom");
  auto outer = p::catchException(declined, [](const SomeException& e) {
    return p::pure<IOK>(e.fromException<p::ErrorCall>() != nullptr ? 1 : 0);
  });
  EXPECT_EQ(outer(), 1);

  // A value passes the handler untouched; a failure after the guarded part is not handled.
  int handlerRuns = 0;
  auto guarded = p::catchException(p::pure<IOK>(5), [&](const SomeException&) {
    ++handlerRuns;
    return p::pure<IOK>(0);
  });
  auto after = p::bind(guarded, [](int x) -> IO<int> {
    if (x == 5) throw p::ErrorCall(U"after");
    return p::pure<IOK>(x);
  });
  EXPECT_THROW_TEXT(after(), p::ErrorCall, U"after");
  EXPECT_EQ(handlerRuns, 0);
}

TEST(CatchException, CatchesFailuresOfLaterStepsInsideTheBody) {
  auto body = p::bind(p::pure<IOK>(1), [](int) -> IO<int> { throw p::ErrorCall(U"inside"); });
  auto m = p::catchException(body, [](const SomeException&) { return p::pure<IOK>(-1); });
  EXPECT_EQ(m(), -1);
  // A handler failing with a new exception reaches the next handler out.
  auto relay = p::catchException(
      p::catchException(body,
                        [](const SomeException&) -> IO<int> { throw p::userError(U"second"); }),
      [](const SomeException& e) {
        return p::pure<IOK>(e.fromException<p::IOException>() != nullptr ? 2 : 0);
      });
  EXPECT_EQ(relay(), 2);
}

// A handler made while the action runs is held by the run alone; passing it with a value, and
// the masking frames around it, must not read it once it is released (the sanitizers' check).
TEST(CatchException, AHandlerMadeDuringTheRunIsPassedSafely) {
  auto m = p::suspendIO([] {
    return p::withMaskingState(
        p::MaskingState::MaskedInterruptible,
        p::catchException(p::pure<IOK>(3), [](const SomeException&) { return p::pure<IOK>(0); }));
  });
  EXPECT_EQ(m(), 3);
  EXPECT_EQ(p::getMaskingState(), p::MaskingState::Unmasked);
}

// raiseIO raises the very exception it is given: to a handler, and out of the run.
TEST(RaiseIO, RaisesTheSameObjectToHandlersAndOutOfTheRun) {
  const SomeException e = SomeException::of(p::userError(U"raised"));
  auto raising = p::raiseIO<int>([e] { return e; });
  std::exception_ptr seen;
  auto handled = p::catchException(raising, [&seen](const SomeException& x) {
    seen = x.pointer();
    return p::pure<IOK>(1);
  });
  EXPECT_EQ(handled(), 1);
  EXPECT_TRUE(seen == e.pointer());
  // Through a masked section, which is left as it was entered.
  auto masked = p::withMaskingState(p::MaskingState::MaskedInterruptible, raising);
  try {
    masked();
    ADD_FAILURE() << "nothing raised";
  } catch (...) {
    EXPECT_TRUE(std::current_exception() == e.pointer());
  }
  EXPECT_EQ(p::getMaskingState(), p::MaskingState::Unmasked);
}

TEST(IO, SuspendBuildsTheActionWhenTheStepIsReached) {
  int built = 0;
  auto m = p::suspendIO([&built] {
    ++built;
    return p::pure<IOK>(built);
  });
  EXPECT_EQ(built, 0);
  EXPECT_EQ(m(), 1);
  EXPECT_EQ(m(), 2);
}

TEST(MonadIO, LiftIOOfIOIsTheAction) {
  auto m = p::liftIO<IOK>(p::pure<IOK>(3));
  EXPECT_EQ(m(), 3);
}

}  // namespace foundry::io_test
