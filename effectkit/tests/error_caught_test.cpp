// What a caught error leaves behind in each state, writer and accumulating form over ExceptT.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "Control/Monad/Error/Class.hpp"
#include "Control/Monad/Except.hpp"

namespace foundry::error_caught_test {

using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace e = control_monad_error_class;

namespace {

using Base = p::ExceptTK<String, IdentityK>;
// Runs m down to its value. It is meant for computations whose errors have all been caught, since
// it reads the Right side without looking for a Left.
template <class A>
A runBase(const p::ExceptT<String, IdentityK, A>& m) {
  return p::runIdentity(p::runExceptT(m)).fromRight();
}
using W = std::vector<int>;

}  // namespace

TEST(MonadError, WhatACaughtErrorLeavesBehind) {
  // State changes of the failed part are lost; in every writer only the handler's output remains
  // after what was written before catchError.
  auto stateCase = [](auto K) {
    using T = decltype(K);
    // The argument K is an empty tag passed only for its type. The thrown error discards the
    // put(2) made inside catchError, so the handler's get reads the state as it was on entry, 1.
    auto m =
        p::then(T::put(1), e::catchError(p::then(T::put(2), e::throwError<T, Int>(String(U"e"))),
                                         [](const String&) { return T::get(); }));
    return runBase(p::runStateT(m, 0));
  };
  // The first 1 is what the handler read, the second the final state.
  EXPECT_EQ(stateCase(p::StateTK<Int, Base>{}), std::make_pair(Int{1}, Int{1}));
  EXPECT_EQ(stateCase(p::StrictStateTK<Int, Base>{}), std::make_pair(Int{1}, Int{1}));
  // Nothing is thrown here, so the handler is not run and put(5) replaces the earlier 4: catching
  // undoes changes only on failure.
  auto keep = p::then(p::StateTK<Int, Base>::put(4),
                      e::catchError(p::StateTK<Int, Base>::put(5), [](const String&) {
                        return p::pure<p::StateTK<Int, Base>>(Unit{});
                      }));
  EXPECT_EQ(runBase(p::execStateT(keep, 0)), 5);

  auto writerCase = [](auto K, auto run) {
    using T = decltype(K);
    // {1} is written before catchError and kept, {2} is lost with the failed part, and the handler
    // then writes {3}, giving {1, 3}.
    auto m = p::then(T::tell(W{1}),
                     e::catchError(p::then(T::tell(W{2}), e::throwError<T, Unit>(String(U"e"))),
                                   [](const String&) { return T::tell(W{3}); }));
    return run(m);
  };
  // The runner is a parameter of writerCase because the WriterT and RWST forms are run
  // differently.
  auto writerLog = [](const auto& m) { return runBase(p::execWriterT(m)); };
  // The log is at index 2 of the RWST result, after value and state.
  auto rwsLog = [](const auto& m) { return std::get<2>(runBase(p::runRWST(m, 0, 0))); };
  EXPECT_EQ(writerCase(p::WriterTK<W, Base>{}, writerLog), (W{1, 3}));
  EXPECT_EQ(writerCase(p::StrictWriterTK<W, Base>{}, writerLog), (W{1, 3}));
  EXPECT_EQ(writerCase(p::CPSWriterTK<W, Base>{}, writerLog), (W{1, 3}));
  EXPECT_EQ(writerCase(p::RWSTK<int, W, int, Base>{}, rwsLog), (W{1, 3}));
  EXPECT_EQ(writerCase(p::StrictRWSTK<int, W, int, Base>{}, rwsLog), (W{1, 3}));
  EXPECT_EQ(writerCase(p::CPSRWSTK<int, W, int, Base>{}, rwsLog), (W{1, 3}));

  using A = p::AccumTK<W, Base>;
  // The handler looks at the total instead of adding, which shows what it can see: {1} from before
  // catchError, without the {2} of the failed part.
  auto accum =
      p::then(A::add(W{1}), e::catchError(p::then(A::add(W{2}), e::throwError<A, W>(String(U"e"))),
                                          [](const String&) { return A::look(); }));
  // From an empty start, the value is the total the handler saw and the second part is the amount
  // added overall; both are {1}.
  EXPECT_EQ(runBase(p::runAccumT(accum, W{})), std::make_pair(W{1}, W{1}));
}

}  // namespace foundry::error_caught_test
