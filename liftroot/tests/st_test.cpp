// The state threads as bases: both forms lift as the identity, and a stack over either lifts
// through each layer.
#include "Control/Monad/Base.hpp"

#include <platform/control/ref.hpp>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

namespace foundry::st_test {

namespace {

namespace b = control_monad_base;
using namespace platform;

// The computation that adds one to the cell and gives its new value.
template <class S>
ST<S, Int> bump(const STRef<S, Int>& cell) {
  // The cell is captured by value because the step runs after `bump` has returned. Nothing happens
  // until a thread token `t` is passed in; each run then adds one first and reads afterwards, so a
  // cell at 0 gives 1, then 2.
  return ST<S, Int>([cell](auto t) {
    modifySTRef(t, cell, [](Int x) { return x + 1; });
    return readSTRef(t, cell);
  });
}

TEST(LiftBase, BothStateThreadFormsAreTheirOwnBase) {
  // The thread's type can be named only inside the generic lambda, so the static checks on it are
  // made there.
  runST([](auto st) {
    using S = StateOf<decltype(st)>;
    static_assert(std::is_same_v<b::Base<STK<S>>, STK<S>>);
    static_assert(std::is_same_v<b::Base<LazySTK<S>>, LazySTK<S>>);
    static_assert(std::is_same_v<b::Base<StateTK<int, ReaderTK<char, STK<S>>>>, STK<S>>);
    auto m = bump(newSTRef(st, Int{1}));
    auto lifted = b::liftBase<STK<S>>(m);
    // Comparing node pointers is stricter than comparing results: it fails if lifting wraps the
    // computation in a new one that behaves alike.
    EXPECT_EQ(lifted.io().node().get(), m.io().node().get());  // the argument itself
    EXPECT_EQ(lifted(st), 2);
    return unit;
  });
  // The lazy form's result comes back deferred, so `force()` is needed to get the number.
  Int lazy = runLazyST([](auto st) {
               using S = StateOf<decltype(st)>;
               LazyST<S, Int> m = pure<LazySTK<S>>(Int{6});
               auto lifted = b::liftBase<LazySTK<S>>(m);
               EXPECT_EQ(lifted.io().node().get(), m.io().node().get());
               return lifted;
             }).force();
  EXPECT_EQ(lazy, 6);
}

TEST(LiftBase, ThroughStateOverReaderOverSTRunsOncePerRunAndKeepsTheState) {
  auto r = runST([](auto st) {
    using S = StateOf<decltype(st)>;
    using K = StateTK<Int, ReaderTK<char, STK<S>>>;
    auto cell = newSTRef(st, Int{0});
    auto m = b::liftBase<K>(bump(cell));
    // Both runs use the same thread and cell, so the value goes on from 1 to 2, while the states 7
    // and 8 belong to their own runs.
    auto first = runReaderT(runStateT(m, Int{7}), 'x')(st);
    auto second = runReaderT(runStateT(m, Int{8}), 'y')(st);  // the same lifted step, run again
    // Read after both runs, the cell holds 2: one increment for each.
    return std::pair(std::pair(first, second), readSTRef(st, cell));
  });
  EXPECT_EQ(r.first.first, (std::pair<Int, Int>(1, 7)));
  EXPECT_EQ(r.first.second, (std::pair<Int, Int>(2, 8)));
  EXPECT_EQ(r.second, 2);
}

TEST(LiftBase, EachLayerOverTheStateThread) {
  // Each row: the lifted step's result through the layer, as text, and how often the step ran.
  struct Case {
    std::string name;
    // The erased type lets rows with different transformer layers share one table.
    std::function<std::pair<std::string, Int>()> run;
    std::string expected;
  };
  // Turns a layer's function into a table entry. Each run gets a fresh cell at 0, so counts do not
  // carry over from row to row.
  const auto row = [](auto f) {
    return [f] {
      return runST([f](auto st) {
        auto cell = newSTRef(st, Int{0});
        // Run in a statement of its own before the cell is read. As two arguments of one call, the
        // order would be unspecified and the count could be read as 0.
        std::string shown = f(st, bump(cell));
        return std::pair(shown, readSTRef(st, cell));
      });
    };
  };
  const std::vector<Case> cases = {
      {"IdentityT", row([](auto st, auto m) {
         using S = StateOf<decltype(st)>;
         return std::to_string(runIdentityT(b::liftBase<IdentityTK<STK<S>>>(m))(st));
       }),
       "1"},
      {"MaybeT gives Just", row([](auto st, auto m) {
         using S = StateOf<decltype(st)>;
         Maybe<Int> x = runMaybeT(b::liftBase<MaybeTK<STK<S>>>(m))(st);
         return x ? "Just " + std::to_string(*x) : std::string("Nothing");
       }),
       "Just 1"},
      {"ExceptT gives Right", row([](auto st, auto m) {
         using S = StateOf<decltype(st)>;
         auto x = runExceptT(b::liftBase<ExceptTK<String, STK<S>>>(m))(st);
         return x.isRight() ? "Right " + std::to_string(x.fromRight()) : std::string("Left");
       }),
       "Right 1"},
      {"WriterT adds the empty log", row([](auto st, auto m) {
         using S = StateOf<decltype(st)>;
         // The brackets make an empty log visible in the text.
         auto [x, w] = runWriterT(b::liftBase<StrictWriterTK<String, STK<S>>>(m))(st);
         return std::to_string(x) + " [" + utf8(w) + "]";
       }),
       "1 []"},
      {"continuation-passing RWST hands state and log on", row([](auto st, auto m) {
         using S = StateOf<decltype(st)>;
         // Starting state 3 and log "w" must pass through untouched beside the step's value 1.
         auto [x, s, w] = runRWSTFrom(b::liftBase<CPSRWSTK<char, String, Int, STK<S>>>(m), 'r',
                                      Int{3}, String(U"w"))(st);
         return std::to_string(x) + " " + std::to_string(s) + " " + utf8(w);
       }),
       "1 3 w"},
      {"ContT hands the value to the continuation", row([](auto st, auto m) {
         using S = StateOf<decltype(st)>;
         // The step's 1 becomes 100, which shows that the result went through the continuation.
         auto k = [](Int x) { return pure<STK<S>>(x * 100); };
         return std::to_string(runContT(b::liftBase<ContTK<Int, STK<S>>>(m), k)(st));
       }),
       "100"},
      {"liftBaseDefault matches MaybeT's row", row([](auto st, auto m) {
         using S = StateOf<decltype(st)>;
         // The layer below is the thread itself, whose lifting is the identity, so `MaybeT`'s own
         // `lift` does all the work.
         Maybe<Int> x = runMaybeT(b::liftBaseDefault<MaybeTT, STK<S>>(m))(st);
         return x ? "Just " + std::to_string(*x) : std::string("Nothing");
       }),
       "Just 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [shown, runs] = c.run();
    EXPECT_EQ(shown, c.expected);
    // The step adds one per run, so the final cell value is the number of runs: a layer that ran
    // it twice would give 2.
    EXPECT_EQ(runs, 1);
  }
}

}  // namespace

}  // namespace foundry::st_test
