// The implementation for the strict state thread: throwing only.
#include "Control/Monad/Catch.hpp"

#include <platform/control/ref.hpp>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::st_test {

namespace {

namespace c = control_monad_catch;
using namespace platform;

// Passed to every throwM in this file; the checks look at exception text, identity and state, not
// at call sites.
const CallSiteStack cs;

#if defined(__SANITIZE_ADDRESS__)
// With address sanitizer the chain is ten times shorter. The expected count uses the same
// constant, so both settings check the same property.
constexpr Int kChain = 100000;
#else
constexpr Int kChain = 1000000;
#endif

TEST(STRow, HasThrowOnly) {
  // The callback has to be generic: the type of st differs from thread to thread, and StateOf
  // recovers the state type from it.
  runST([](auto st) {
    using S = StateOf<decltype(st)>;
    // Checked at compile time, so adding or losing an implementation breaks the build instead of a
    // test run.
    static_assert(c::IsMonadThrow<STK<S>>);
    static_assert(!c::IsMonadCatch<STK<S>> && !c::IsMonadMask<STK<S>>);
    // The lazy form has none of the three.
    static_assert(!c::IsMonadThrow<LazySTK<S>>);
    return unit;
  });
}

TEST(STRow, ThrowMRaisesOutOfTheThreadAsInIO) {
  // The std::function gives the three different lambdas one type. Calling run executes a whole
  // state thread, so the throw happens under the expectation and not while the table is built.
  struct Case {
    const char* name;
    std::function<Int()> run;
  };
  const Case cases[] = {
      {"at once",
       [] {
         return runST([](auto st) {
           return c::throwM<STK<StateOf<decltype(st)>>, Int>(cs, userError(U"st"));
         });
       }},
      {"after a step",
       [] {
         return runST([](auto st) {
           using S = StateOf<decltype(st)>;
           // The step before the throw makes the exception leave from a bind's continuation
           // instead of from the first action.
           return bind(pure<STK<S>>(Int{1}),
                       [](Int) { return c::throwM<STK<S>, Int>(cs, userError(U"st")); });
         });
       }},
      {"through StateT over the thread",
       [] {
         return runST([](auto st) {
           using S = StateOf<decltype(st)>;
           return fmap(
               [](const std::pair<Int, Int>& p) { return p.first; },
               runStateT(c::throwM<StrictStateTK<Int, STK<S>>, Int>(cs, userError(U"st")), Int{0}));
         });
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_THROW_TEXT(k.run(), IOException, U"user error (st)");
  }
}

TEST(STRow, ThrowingSomeExceptionRaisesTheSameObject) {
  // throwM is given an exception that is already wrapped. It must be raised unwrapped, so that it
  // can be caught as an IOException, and remain the same object.
  SomeException held = SomeException::of(userError(U"held"));
  try {
    runST([&](auto st) { return c::throwM<STK<StateOf<decltype(st)>>, Int>(cs, held); });
    FAIL();
  } catch (const IOException&) {
    EXPECT_EQ(SomeException::current().pointer(), held.pointer());
  }
}

TEST(STRow, ThrowAfterAMillionBindsOnTheSmallStackKeepsTheStepsBefore) {
  // The exception ends the thread's run where it is raised; the writes before it stay, since a
  // state thread undoes nothing.
  Int seen = -1;
  platform::testing::onSmallStack([&] {
    seen = runST([](auto st) {
      using S = StateOf<decltype(st)>;
      auto cell = newSTRef(st, Int{0});
      // Adds one to the cell each time it runs, so the cell counts the steps that were completed.
      auto step = ST<S, Unit>([cell](auto t) {
        modifySTRef(t, cell, [](Int x) { return x + 1; });
        return unit;
      });
      ST<S, Unit> m = pure<STK<S>>(unit);
      for (Int i = 0; i < kChain; ++i) m = bind(m, [step](Unit) { return step; });
      auto failing = then(m, c::throwM<STK<S>, Unit>(cs, userError(U"late")));
      // Caught inside the thread, because the cell can be read only while st is still available.
      try {
        failing(st);
      } catch (const IOException&) {
      }
      return readSTRef(st, cell);
    });
  });
  EXPECT_EQ(seen, kChain);
}

}  // namespace

}  // namespace foundry::st_test
