/*
 * Checks ST and LazyST, state-thread programs held as values that do nothing until they are run.
 * An ST<S, A> wraps a function of the thread's token st, and the tag S, got from the token's type
 * by StateOf, ties references and computations to one thread. The tests build larger computations
 * with bind, then, fmap and liftA2 and run them through runST, runLazyST or a direct call with the
 * token. Later tests run very long chains on a small stack and put StateT on top of the thread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/ref.hpp>
#include <platform/control/st_computation.hpp>
#include <platform/control/transformers/state.hpp>

#include "stack_depth.hpp"

namespace foundry::st_computation_test {

using namespace platform;

namespace {

// Under the sanitizers the chains are a tenth as long: still far beyond what 256 KiB holds if a
// bind nested a frame, and within the test binary's time.
#if defined(__SANITIZE_ADDRESS__)
constexpr Int kChain = 100000;
#else
constexpr Int kChain = 1000000;
#endif

// The computation that appends x to the log, in the thread of the log's state tag.
template <class S>
ST<S, Unit> note(const STRef<S, std::vector<Int>>& log, Int x) {
  // The captures are copies because the computation may run after note has returned, and more than
  // once.
  return ST<S, Unit>([log, x](auto st) {
    modifySTRef(st, log, [x](std::vector<Int> v) {
      v.push_back(x);
      return v;
    });
    return unit;
  });
}

TEST(STComputation, RunSTRunsTheComputationTheFunctionGives) {
  struct Case {
    std::string name;
    std::function<std::vector<Int>()> run;
    std::vector<Int> expected;
  };
  const std::vector<Case> cases = {
      {"bind runs in order and passes the value",
       [] {
         return runST([](auto st) {
           using S = StateOf<decltype(st)>;
           auto log = newSTRef(st, std::vector<Int>{});
           // Logs 1, yields 2, and bind hands that 2 to the second note, so the log ends as {1,
           // 2}.
           auto m = bind(then(note(log, 1), pure<STK<S>>(Int{2})),
                         [log](Int x) { return note(log, x); });
           // The read must be a computation too. A direct readSTRef(st, log) here would happen
           // while the program is still being built, before m has run, and see an empty log.
           return then(m, ST<S, std::vector<Int>>([log](auto t) { return readSTRef(t, log); }));
         });
       },
       {1, 2}},
      {"fmap maps the value, once per run",
       [] {
         return runST([](auto st) {
           using S = StateOf<decltype(st)>;
           auto cell = newSTRef(st, Int{0});
           auto step = fmap([](Int x) { return x * 10; }, ST<S, Int>([cell](auto t) {
                              modifySTRef(t, cell, [](Int x) { return x + 1; });
                              return readSTRef(t, cell);
                            }));
           // step is one value run twice, left operand first: the cell goes to 1 and then 2, and
           // fmap makes these 10 and 20.
           return liftA2([](Int a, Int b) { return std::vector<Int>{a, b}; }, step, step);
         });
       },
       {10, 20}},
      {"a computation runs inside a direct-style thread, anew each time",
       [] {
         return runST([](auto st) {
           auto log = newSTRef(st, std::vector<Int>{});
           auto m = note(log, 7);
           // Building m appended nothing; each call with the token runs it once more, so 7 is
           // logged twice.
           m(st);
           m(st);
           return readSTRef(st, log);
         });
       },
       {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.expected);
  }
}

TEST(STComputation, TagsAndKinds) {
  // The static checks sit inside the thread because its tag S can only be named there.
  runST([](auto st) {
    using S = StateOf<decltype(st)>;
    static_assert(std::is_same_v<KindOf_t<ST<S, Int>>, STK<S>>);
    static_assert(std::is_same_v<KindOf_t<LazyST<S, Int>>, LazySTK<S>>);
    static_assert(IsMonad<STK<S>> && IsMonad<LazySTK<S>>);
    static_assert(IsTrampolined<STK<S>> && IsTrampolined<LazySTK<S>>);
    return unit;
  });
  // A plain result is given back as before; only a computation of the thread itself is run.
  EXPECT_EQ(runST([](auto) { return Int{4}; }), 4);
  // This computation carries the tag of the very thread that returns it, so runST runs it and m is
  // a plain Int.
  auto m = runST([](auto st) { return pure<STK<StateOf<decltype(st)>>>(Int{5}); });
  static_assert(std::is_same_v<decltype(m), Int>);
  EXPECT_EQ(m, 5);
  // A computation of another thread is handed back as a value, here to the thread it belongs to.
  Int outer = runST([](auto st) {
    using S = StateOf<decltype(st)>;
    // The inner thread has a tag of its own, so a computation tagged with the outer S comes back
    // unrun. The outer runST then recognises its own tag and runs it, giving 6.
    auto other = runST([](auto) { return pure<STK<S>>(Int{6}); });
    static_assert(std::is_same_v<decltype(other), ST<S, Int>>);
    return other;
  });
  EXPECT_EQ(outer, 6);
}

TEST(STComputation, AnExceptionLeavesRunST) {
  auto run = [] {
    return runST([](auto st) {
      using S = StateOf<decltype(st)>;
      return bind(pure<STK<S>>(Int{1}), [](Int) {
        // The throw happens in the continuation, when the chain runs. The lambda needs its -> Int,
        // since without a return statement its result would be deduced as void.
        return ST<S, Int>([](auto) -> Int { throw std::runtime_error("step failed"); });
      });
    });
  };
  EXPECT_THROW(run(), std::runtime_error);
}

TEST(LazySTComputation, RunsWhenFirstForcedAndOnce) {
  int runs = 0;
  Lazy<Int> r = runLazyST([&runs](auto st) {
    using S = StateOf<decltype(st)>;
    auto cell = newSTRef(st, Int{20});
    // The cell's 20 plus 1 gives 21. The second force reads the kept result, so the counter stays
    // at 1.
    return bind(LazyST<S, Int>([cell, &runs](auto t) {
                  ++runs;
                  return readSTRef(t, cell);
                }),
                [](Int x) { return pure<LazySTK<S>>(x + 1); });
  });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(r.force(), 21);
  EXPECT_EQ(r.force(), 21);
  EXPECT_EQ(runs, 1);
}

// Each next bind is made inside the running continuation, as a loop would do it, so the chain
// never exists as a whole. From n = 3 the pairs (n, acc) go (3, 0), (2, 1), (1, 2), (0, 3), and
// the result is 3.
template <class K>
Of<K, Int> countDown(Int n, Int acc) {
  if (n == 0) return pure<K>(acc);
  return bind(pure<K>(n), [acc](Int x) { return countDown<K>(x - 1, acc + 1); });
}
// Every bind takes the whole chain so far as its first operand, so a run must get down through n
// binds before the first step. The value counts up from 0 to n.
template <class K>
Of<K, Int> leftNested(Int n) {
  Of<K, Int> m = pure<K>(Int{0});
  for (Int i = 0; i < n; ++i) m = bind(m, [](Int x) { return pure<K>(x + 1); });
  return m;
}
// Here the nesting is in the second operand: then drops each value it passes, and only the
// innermost one, n, comes out.
template <class K>
Of<K, Int> rightNested(Int n) {
  Of<K, Int> chain = pure<K>(n);
  for (Int i = 0; i < n; ++i) chain = then(pure<K>(i), chain);
  return chain;
}

TEST(STComputation, ChainsOfAMillionBindsRunOnTheSmallStack) {
  Int loop = 0, left = 0, right = 0, lazyLeft = 0;
  // The chains are built, run and dropped within this function, so all three must manage without a
  // frame per bind; only the results leave it.
  platform::testing::onSmallStack([&] {
    loop = runST([](auto st) { return countDown<STK<StateOf<decltype(st)>>>(kChain, 0); });
    left = runST([](auto st) { return leftNested<STK<StateOf<decltype(st)>>>(kChain); });
    right = runST([](auto st) { return rightNested<STK<StateOf<decltype(st)>>>(kChain); });
    // runLazyST only gives a Lazy, so the force has to be in here too, or the chain would run on
    // the ordinary stack.
    lazyLeft = runLazyST([](auto st) {
                 return leftNested<LazySTK<StateOf<decltype(st)>>>(kChain);
               }).force();
  });
  EXPECT_EQ(loop, kChain);
  EXPECT_EQ(left, kChain);
  EXPECT_EQ(right, kChain);
  EXPECT_EQ(lazyLeft, kChain);
}

TEST(STComputation, CarriesATransformer) {
  // StateT over the state thread: the transformer's state and the thread's reference side by side.
  auto r = runST([](auto st) {
    using S = StateOf<decltype(st)>;
    using K = StateTK<Int, STK<S>>;
    auto cell = newSTRef(st, Int{100});
    auto bumpCell = lift<StateTT<Int>>(ST<S, Int>([cell](auto t) {
      modifySTRef(t, cell, [](Int x) { return x + 1; });
      return readSTRef(t, cell);
    }));
    auto m = bind(bumpCell,
                  [](Int c) { return then(K::modify([c](Int s) { return s + c; }), K::get()); });
    // Running m twice makes the cell 101 and then 102, and each is added to the state: 0 + 101 =
    // 101, then 101 + 102 = 203. The closing get returns the state as the value, so both halves of
    // the pair are 203.
    return runStateT(then(m, m), Int{0});
  });
  EXPECT_EQ(r, (std::pair<Int, Int>(203, 203)));
}

}  // namespace

}  // namespace foundry::st_computation_test
