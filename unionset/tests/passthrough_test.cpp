// The effect interfaces of EquivT, answered by the wrapped computation, and MonadEquiv through
// ReaderT, lazy StateT, ExceptT and lazy WriterT. Store operations run when the wrapped
// computation runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Equivalence/Monad.hpp"

namespace dem = data_equivalence_monad;
namespace rd = control_monad_reader_class;
namespace stc = control_monad_state_class;
namespace wr = control_monad_writer_class;
namespace er = control_monad_error_class;
using platform::Identity;
using platform::IdentityK;
using platform::String;
using platform::Unit;

namespace {

// An element whose comparisons are counted: the store compares only when an operation runs.
int comparisons = 0;
struct Counted {
  int v;
  // Elements are ordered by `v` alone, so two separate Counted{1} values are the same element to
  // the store. The count goes up on each call, which shows whether a lookup has happened yet.
  friend bool operator<(const Counted& a, const Counted& b) {
    ++comparisons;
    return a.v < b.v;
  }
};

TEST(EquivT, StoreOperationsRunWhenLazyStateTRuns) {
  using SK = platform::StateTK<int, IdentityK>;
  // The counter is a global shared with the writer test below, so each test clears it before
  // building its computation.
  comparisons = 0;
  auto m = dem::runEquivTPrime<SK, Counted>([](auto k) {
    using K = decltype(k);
    // All three steps are only described here. When run from 10, the merge goes first, the state
    // becomes 11, and the query then finds 1 and 2 joined.
    return platform::then(platform::then(dem::equate<K>({1}, {2}), stc::modify<K>([](int s) { return s + 1; })),
                          dem::equivalent<K>({2}, {1}));
  });
  // Still zero after runEquivTPrime has returned: it gave back a StateT computation, and no store
  // operation has run yet.
  EXPECT_EQ(comparisons, 0);
  auto [same, state] = platform::runIdentity(platform::runStateT(m, 10));
  EXPECT_TRUE(same);
  EXPECT_EQ(state, 11);
  EXPECT_GT(comparisons, 0);
  // Each run has a store of its own.
  int before = comparisons;
  // `m` can be run again from another state. The comparisons must grow once more, which they would
  // not if the first run's store or answer were reused.
  auto again = platform::runIdentity(platform::runStateT(m, 0));
  EXPECT_TRUE(again.first);
  EXPECT_GT(comparisons, before);
}

TEST(EquivT, StoreOperationsRunWhenLazyWriterTRuns) {
  using WK = platform::WriterTK<String, IdentityK>;
  comparisons = 0;
  auto m = dem::runEquivTPrime<WK, Counted>([](auto k) {
    using K = decltype(k);
    // The query sits inside `listen`, so its answer comes back paired with the log of that part
    // alone.
    return platform::then(platform::then(wr::tell<K>(U"a"), dem::equate<K>({1}, {2})),
                          wr::listen(platform::then(wr::tell<K>(U"b"), dem::equivalent<K>({1}, {2}))));
  });
  EXPECT_EQ(comparisons, 0);
  auto [r, log] = platform::runIdentity(platform::runWriterT(m));
  EXPECT_TRUE(r.first);
  // "b" is what `listen` heard, while the full log checked next also has the "a" told before it.
  EXPECT_EQ(r.second, U"b");
  EXPECT_EQ(log, U"ab");
  EXPECT_GT(comparisons, 0);
}

TEST(EquivT, CatchErrorKeepsStoreChanges) {
  using EK = platform::EitherK<String>;
  auto r = dem::runEquivTPrime<EK, int>([](auto k) {
    using K = decltype(k);
    // The order matters: the merge has to take effect before the throw for the handler to find
    // anything kept. The bool is only the type the failing part would have given.
    auto failing = platform::then(dem::equate<K>(1, 2), er::throwError<K, bool>(U"stop"));
    // The handler runs in the same EquivT monad and on the same store. If catchError restored the
    // store to its earlier state, this query would answer false.
    auto caught = er::catchError(failing, [](const String& e) {
      EXPECT_EQ(e, U"stop");
      return dem::equivalent<K>(1, 2);
    });
    // This continuation sees the handler's answer, and its own query shows that the merge also
    // lasts beyond the handler.
    return platform::bind(caught, [](bool inHandler) {
      EXPECT_TRUE(inHandler);
      return dem::equivalent<K>(2, 1);
    });
  });
  ASSERT_TRUE(r.isRight());
  EXPECT_TRUE(r.fromRight());
  auto uncaught = dem::runEquivTPrime<EK, int>([](auto k) {
    using K = decltype(k);
    return platform::then(dem::equate<K>(1, 2), er::throwError<K, Unit>(U"out"));
  });
  // The same merge and throw with nothing to catch them: the error of the wrapped Either is the
  // result of the whole run.
  ASSERT_TRUE(uncaught.isLeft());
  EXPECT_EQ(uncaught.fromLeft(), U"out");
}

TEST(EquivT, ReaderPassThrough) {
  using RK = platform::ReaderTK<int, IdentityK>;
  auto m = dem::runEquivTPrime<RK, int>([](auto k) {
    using K = decltype(k);
    // The class of 5 is made only for its effect on the store; the value passed on is the
    // environment.
    auto inside = platform::then(dem::getClass<K>(5), rd::ask<K>());
    // With 4 as the environment, `seen` is 4 * 10 = 40. The change ends with `inside`, so `outer`
    // is 4 + 1 = 5 and not 41.
    return platform::bind(rd::local([](int e) { return e * 10; }, inside), [](int seen) {
      return platform::bind(rd::reader<K>([](int e) { return e + 1; }), [seen](int outer) {
        return platform::fmap(
            [seen, outer](const std::vector<int>& vs) {
              // The last two numbers describe the store: one element, and that element is 5. The
              // emptiness test keeps vs[0] from being read when there is none.
              return std::vector<int>{seen, outer, int(vs.size()), vs.empty() ? -1 : vs[0]};
            },
            dem::values<K>());
      });
    });
  });
  EXPECT_EQ(platform::runIdentity(platform::runReaderT(m, 4)), (std::vector<int>{40, 5, 1, 5}));
}

TEST(EquivT, StateAndWriterPassThrough) {
  using SK = platform::StateTK<int, platform::WriterTK<String, IdentityK>>;
  auto m = dem::runEquivTPrime<SK, int>([](auto k) {
    using K = decltype(k);
    auto step = platform::then(stc::put<K>(3), wr::tell<K>(U"x"));
    // The fmap replaces the step's unit with the pair `pass` expects: the result to keep and the
    // function to apply to the step's log.
    auto passed = wr::pass(platform::fmap(
        [](Unit) { return std::pair<Unit, std::function<String(const String&)>>(
                       platform::unit, [](const String& w) { return w + w; }); },
        step));
    return platform::then(passed, stc::get<K>());
  });
  // The layers come off from the outside, state before writer, so the final state is inside
  // `result` and the log stands beside it.
  auto [result, log] = platform::runIdentity(platform::runWriterT(platform::runStateT(m, 0)));
  EXPECT_EQ(result.first, 3);
  EXPECT_EQ(log, U"xx");
}

// MonadEquiv through the four transformers over EquivT: one call of the inner operation each,
// the transformer's own effects untouched.
int combines = 0;
// Each call clears `combines`, so the count belongs to the latest run. Descriptors come back lazy,
// so a merge is counted when a descriptor is forced, which may be after the run has returned.
auto countingRun = [](auto body) {
  combines = 0;
  return dem::runEquivM<int>([](const int& x) { return std::vector<int>{x}; },
                             [](std::vector<int> a, const std::vector<int>& b) {
                               ++combines;
                               a.insert(a.end(), b.begin(), b.end());
                               return a;
                             },
                             body);
};

TEST(LiftedEquiv, ThroughStateT) {
  auto r = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::StateTK<int, K>;
    // Both operations are lifted through StateT to the one store beneath, and the state of 7
    // passes them by.
    auto m = platform::then(dem::equate<T>(1, 2), dem::equivalent<T>(1, 2));
    return platform::runStateT(m, 7);
  });
  EXPECT_TRUE(r.first);
  EXPECT_EQ(r.second, 7);
}

TEST(LiftedEquiv, ThroughWriterTAndExceptT) {
  auto w = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::WriterTK<String, K>;
    return platform::runWriterT(dem::equate<T>(1, 2));
  });
  EXPECT_EQ(w.second, U"");
  auto e = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::ExceptTK<String, K>;
    // The lifted merge cannot throw into the ExceptT layer, so its result must be a Right.
    return platform::runExceptT(dem::equate<T>(1, 2));
  });
  ASSERT_TRUE(e.isRight());
}

TEST(LiftedEquiv, CombineYieldsTheInnerHandleWithOneMerge) {
  // Reader: the environment plays no part.
  auto r = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::ReaderTK<int, K>;
    auto m = platform::bind(dem::getClass<T>(1), [](const dem::ClassOf<T>& h1) {
      return platform::bind(dem::getClass<T>(2), [h1](const dem::ClassOf<T>& h2) {
        return platform::bind(dem::combine<T>(h1, h2), [h1](const dem::ClassOf<T>& h) {
          EXPECT_TRUE(h == h1);
          // `values` is run for its effect and its list dropped; it shows that a query between the
          // merge and `desc` does not disturb the handle.
          return platform::then(dem::values<T>(), dem::desc<T>(h));
        });
      });
    });
    return platform::runReaderT(m, 99);
  });
  // Forcing comes before the count is read, because the merge function is applied only on demand.
  // {1} joined by {2} gives {1, 2} with one application.
  EXPECT_EQ(r.force(), (std::vector<int>{1, 2}));
  EXPECT_EQ(combines, 1);
}

}  // namespace
