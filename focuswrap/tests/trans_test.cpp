// The transformer interfaces (lower, cohoist, Composition) and the environment, store and traced
// transformers' own operations and implementations.
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <platform/control/distributive.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/show.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/process.hpp>
#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env/detail/core.hpp"
#include "Control/Comonad/Trans/Identity.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "Data/Functor/Composition.hpp"
#include "await_sleeping.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::trans_test {

namespace cw = control_comonad;
namespace te = control_comonad_trans_env;
namespace ts = control_comonad_trans_store;
namespace tt = control_comonad_trans_traced;
using platform::Int;
using platform::NonEmpty;
using platform::String;
using Ints = std::vector<Int>;

#if defined(__SANITIZE_ADDRESS__)
// The chain tests work out their expected results from this constant, so it can change without
// touching them. It must stay long enough that one stack frame per link would overflow the small
// stack, or those tests would prove nothing.
constexpr Int kChain = 100000;
#else
constexpr Int kChain = 1000000;
#endif

// ---- lower, cohoist, Composition --------------------------------------------------------------

TEST(ComonadTrans, LowerAndCohoistOfIdentityT) {
  NonEmpty<Int> xs(1, {2});
  control_comonad_trans_identity::IdentityT<platform::NonEmptyK, Int> t(xs);
  EXPECT_EQ(control_comonad_trans_class::lower(t), xs);
  // The conversion has to be a generic callable; this one returns its argument, so the wrapped
  // list must come back unchanged.
  auto same = control_comonad_hoist_class::cohoist([](const auto& v) { return v; }, t);
  EXPECT_EQ(platform::runIdentityT(same), xs);
}

TEST(Composition, ComposeAndDecomposeUndoEachOther) {
  namespace dc = data_functor_composition;
  // One full and one empty element, so both forms of the inner optional make the round trip.
  std::vector<std::optional<Int>> nested{platform::Just(Int{1}), platform::Nothing};
  auto c = dc::compose<platform::Compose>(nested);
  // Only the composition type is named in the call; the outer list, the inner optional and the
  // element type are deduced from the argument, and this pins them down.
  static_assert(std::is_same_v<decltype(c), platform::Compose<platform::ListK, platform::MaybeK, Int>>);
  EXPECT_EQ(dc::decompose(c), nested);
  EXPECT_EQ(dc::compose<platform::Compose>(dc::decompose(c)), c);
}

// ---- EnvT ---------------------------------------------------------------------------------------

using EnvList = te::EnvT<String, platform::NonEmptyK, Int>;

TEST(EnvT, DuplicateCarriesTheEnvironmentToEveryPosition) {
  EnvList x(String(U"e"), NonEmpty<Int>(1, {2, 3}));
  auto d = cw::duplicate(x);
  EXPECT_EQ(te::ask(d), U"e");
  for (const EnvList& at : d.wrapped()) EXPECT_EQ(te::ask(at), U"e");
  // tail()[1] is the third position, where only the suffix [3] is left.
  EXPECT_EQ(d.wrapped().tail()[1].wrapped(), NonEmpty<Int>(3));
  auto e = cw::extend([](const EnvList& w) { return static_cast<Int>(te::ask(w).size()) + cw::extract(w); }, x);
  EXPECT_EQ(te::ask(e), U"e");
  // Each position adds the environment's length, 1, to its own head: 1 + 1, 1 + 2 and 1 + 3.
  EXPECT_EQ(te::lowerEnvT(e).toList(), (Ints{2, 3, 4}));
  EXPECT_EQ(te::runEnvT(x), (std::pair<String, NonEmpty<Int>>(U"e", x.wrapped())));
}

TEST(EnvT, LocalAppliesItsFunctionWhenTheEnvironmentIsAskedFor) {
  int calls = 0;
  auto x = te::env(Int{1}, 'v');
  auto y = te::local([&calls](const Int& e) {
    ++calls;
    return e + 10;
  }, x);
  // Building the new environment runs nothing, and neither does lowering, which reads only the
  // wrapped value. The first ask runs the function.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(te::lowerEnvT(y).value, 'v');
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(te::ask(y), 11);
  EXPECT_EQ(te::asks([](Int e) { return e * 2; }, y), 22);
  // The count is still 1 after both ask and asks, so the computed environment is kept and not
  // worked out anew for each reader.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(te::runEnv(y), (std::pair<Int, char>(11, 'v')));
}

TEST(EnvT, ALongChainOfLocalsIsComputedInConstantStack) {
  auto x = te::env(Int{0}, 'v');
  // Each pass puts one more deferred step on top of the last and computes nothing. The single ask
  // on the small stack then has to run all kChain steps, which a recursive descent could not do
  // there.
  for (Int i = 0; i < kChain; ++i) x = te::local([](const Int& e) { return e + 1; }, x);
  platform::testing::onSmallStack([&] { EXPECT_EQ(te::ask(x), kChain); });
}

TEST(EnvT, ApplicativeCombinesEnvironmentsLeftFirst) {
  using Fn = std::function<Int(Int)>;
  // pure has no environment to take, so it uses the monoid's empty one.
  auto p = platform::pure<te::EnvTK<String, platform::IdentityK>>(Int{4});
  EXPECT_EQ(te::ask(p), U"");
  auto f = te::env(String(U"ab"), Fn([](Int x) { return x * 3; }));
  auto a = te::env(String(U"cd"), Int{5});
  auto r = platform::ap(f, a);
  // The function's environment comes first, U"ab" before U"cd", and 5 * 3 = 15. The checks below
  // show that both environments are combined even where one side's value is discarded.
  EXPECT_EQ(te::runEnv(r), (std::pair<String, Int>(U"abcd", 15)));
  EXPECT_EQ(te::runEnv(platform::then(a, te::env(String(U"!"), 'c'))), (std::pair<String, char>(U"cd!", 'c')));
  EXPECT_EQ(te::runEnv(platform::thenLeft(a, te::env(String(U"!"), 'c'))), (std::pair<String, Int>(U"cd!", 5)));
  EXPECT_EQ(te::runEnv(platform::liftA2([](Int x, char c) { return x + c; }, a, te::env(String(U"?"), char(1)))),
            (std::pair<String, Int>(U"cd?", 6)));
}

TEST(EnvT, ComonadApplyNeedsOnlyASemigroup) {
  using E = platform::Max<Int>;
  using Fn = std::function<Int(Int)>;
  // Max combines two environments by keeping the larger, so 3 and 7 give 7, and the value is 1 + 1
  // = 2.
  auto f = te::env(E{3}, Fn([](Int x) { return x + 1; }));
  auto a = te::env(E{7}, Int{1});
  EXPECT_EQ(te::ask(cw::apW(f, a)).getMax, 7);
  EXPECT_EQ(cw::extract(cw::apW(f, a)), 2);
  EXPECT_EQ(cw::extract(cw::thenW(a, te::env(E{1}, 'k'))), 'k');
  EXPECT_EQ(cw::extract(cw::thenLeftW(a, te::env(E{9}, 'k'))), 1);
  // The value comes from the left side alone, yet the environment is taken from both: the larger
  // of 7 and 9 is 9.
  EXPECT_EQ(te::ask(cw::thenLeftW(a, te::env(E{9}, 'k'))).getMax, 9);
}

TEST(EnvT, FoldsTheWrappedStructureOnly) {
  using EnvVec = te::EnvT<Int, platform::ListK, Int>;
  // The environment, 100, is not an element: if a fold took it in, the length would be 4 and the
  // sum 106.
  EnvVec x(100, Ints{3, 1, 2});
  EXPECT_EQ(platform::length(x), 3);
  EXPECT_EQ(platform::toList(x), (Ints{3, 1, 2}));
  EXPECT_EQ(platform::sum(x), 6);
  // Worked from the right: 2 - 0 = 2, then 1 - 2 = -1, then 3 - (-1) = 4.
  EXPECT_EQ(platform::foldr([](Int a, Int acc) { return a - acc; }, Int{0}, x), 4);
  EXPECT_FALSE(platform::null(x));
  EnvVec none(100, Ints{});
  EXPECT_TRUE(platform::null(none));
  // Folds without a starting value have nothing to return for an empty structure, so they raise an
  // ErrorCall whose text names the fold.
  EXPECT_THROW_TEXT(platform::foldr1([](Int a, Int b) { return a + b; }, none), platform::ErrorCall,
                    U"foldr1: empty structure");
  EXPECT_THROW_TEXT(platform::maximum(none), platform::ErrorCall, U"maximum: empty structure");
  // Equal under the order, told apart by the payload: the first is kept.
  te::EnvT<Int, platform::ListK, platform::Arg<Int, char>> ties(0, {{1, 'a'}, {1, 'b'}, {0, 'c'}});
  EXPECT_EQ(platform::maximum(ties).second, 'a');
  EXPECT_EQ(platform::minimum(ties).second, 'c');
}

TEST(EnvT, TraverseKeepsTheEnvironment) {
  using EnvVec = te::EnvT<Int, platform::ListK, Int>;
  EnvVec x(7, Ints{1, 2});
  auto r = platform::traverse([](Int a) { return platform::Just(a * 2); }, x);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(te::ask(*r), 7);
  EXPECT_EQ(r->wrapped(), (Ints{2, 4}));
  // The second element, 2, gives Nothing, and one such element makes the whole traversal empty,
  // whatever the others gave.
  EXPECT_FALSE(platform::traverse([](Int a) { return a > 1 ? platform::Nothing : platform::Just(a); }, x));
}

// ---- StoreT -------------------------------------------------------------------------------------

ts::Store<Int, Int> squares() {
  // Many tests below start from this store, and their expected numbers rest on both the squaring
  // and the starting position 3. Changing either means working those numbers out again.
  return ts::store([](const Int& q) { return q * q; }, Int{3});
}

TEST(StoreT, ReadsAndMoves) {
  auto s = squares();
  EXPECT_EQ(cw::extract(s), 9);
  EXPECT_EQ(ts::peek(Int{5}, s), 25);
  // The function is applied to the position, 3 + 1 = 4, and the accessor is read there. The store
  // itself does not move, as the next reads show.
  EXPECT_EQ(ts::peeks([](Int q) { return q + 1; }, s), 16);
  EXPECT_EQ(cw::extract(ts::seek(Int{-2}, s)), 4);
  EXPECT_EQ(ts::pos(ts::seek(Int{-2}, s)), -2);
  // The positions are 3, 2, 3 and 0; the results keep their order, and the repeated position gives
  // its value twice.
  EXPECT_EQ(ts::experiment([](Int q) { return Ints{q, q - 1, q, 0}; }, s), (Ints{9, 4, 9, 0}));
  EXPECT_EQ(ts::runStore(s).first(Int{6}), 36);
  EXPECT_EQ(ts::runStore(s).second, 3);
}

TEST(StoreT, SeeksAppliesItsFunctionWhenThePositionIsDemanded) {
  int calls = 0;
  auto s = ts::seeks([&calls](const Int& q) {
    ++calls;
    return q + 1;
  }, squares());
  EXPECT_EQ(calls, 0);
  // peek is given its position, so the deferred one is not needed and the function has not run
  // yet.
  EXPECT_EQ(ts::peek(Int{2}, s), 4);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ts::pos(s), 4);
  EXPECT_EQ(cw::extract(s), 16);
  // pos and extract both demanded the position, yet the function ran once: 3 + 1 = 4, and the
  // accessor gives 16.
  EXPECT_EQ(calls, 1);
}

TEST(StoreT, ALongChainOfSeeksIsComputedInConstantStack) {
  auto s = squares();
  // Reducing at each step keeps the position below 1000, so the square at the end stays small.
  // Starting from 3, n steps land on (3 + n) % 1000, which is the formula the check uses.
  for (Int i = 0; i < kChain; ++i) s = ts::seeks([](const Int& q) { return (q + 1) % 1000; }, s);
  platform::testing::onSmallStack([&] {
    Int p = (3 + kChain) % 1000;
    EXPECT_EQ(cw::extract(s), p * p);
  });
}

TEST(StoreT, AFailingSeekFailsEveryPositionAfterIt) {
  auto s = ts::seeks([](const Int&) -> Int { platform::error(U"no such place"); }, squares());
  auto t = ts::seeks([](const Int& q) { return q + 1; }, s);
  // The function of t never gets a position to work on: the failure of s passes through it to
  // every reader that demands the position.
  EXPECT_THROW_TEXT(ts::pos(t), platform::ErrorCall, U"no such place");
  EXPECT_THROW_TEXT(cw::extract(t), platform::ErrorCall, U"no such place");
  // seek sets a new position without demanding the failed one, so a store with a failed position
  // can still be moved and read.
  EXPECT_EQ(ts::pos(ts::seek(Int{1}, t)), 1);
}

// A position whose computation needs that same position (a knot tied through the store being
// built) fails at once instead of waiting for itself, and keeps the failure; each case runs in a
// forked child that an alarm ends, so that a wait for itself fails the test rather than hanging it.
TEST(StoreT, APositionThatNeedsItselfFailsAtOnce) {
  auto knot = [] {
    using S = decltype(squares());
    auto held = std::make_shared<std::optional<S>>();
    // The function looks into the optional only when the position is demanded, and by then emplace
    // has filled it. It captures a raw pointer because a shared one would make the store own
    // itself and never be freed; `held` stays alive for both reads below.
    held->emplace(ts::seeks([p = held.get()](const Int& q) { return ts::pos(**p) + q; }, squares()));
    // The second read checks that the failure was kept: it must raise the same error as the first.
    for (int read = 0; read < 2; ++read) {
      try {
        (void)ts::pos(**held);
        ::_exit(1);
      } catch (const platform::ErrorCall& e) {
        // The exit codes tell the outcomes apart in the parent's message: 1 when a position came
        // back, 2 when the error had another text.
        if (e.show() != U"Control.Comonad: a value depends on itself") ::_exit(2);
      }
    }
  };
  std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"on the forking thread", knot},
      {"on a std::thread", [knot] { std::thread(knot).join(); }},
      {"on a runtime thread", [knot] {
         // The main thread waits on this variable; without it the child could finish before the
         // runtime thread had run the knot, and the case would pass untested.
         auto done = platform::newEmptyMVar<platform::Unit>();
         platform::forkIO([knot, done] {
           knot();
           platform::putMVar(done, platform::unit);
         });
         platform::takeMVar(done);
       }}};
  for (const auto& [where, body] : cases) {
    SCOPED_TRACE(where);
    // The alarm's signal kills a child stuck waiting, so WIFEXITED is false in the parent and the
    // case fails. The body is captured by copy under its own name.
    pid_t child = platform::forkProcess([body = body] {
      ::alarm(5);
      body();
    });
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

// A link whose computation forces that same link (directly, or through a link computed from it)
// gets "depends on itself" from that force. The failure is the link's only if its computation
// lets it through; a computation that catches it gives the link the value it returns instead.
// Either way the outcome holds on every force, and a link computed from it follows it.
using Link = cw::detail::Chained<Int>;

// The links of a knot: `self`'s computation forces a link of the knot; `above` (unless empty) is
// computed from `self`.
struct Knot {
  // The links' computations capture a reference to the Knot that holds them, so a Knot must stay
  // where it was tied: a copied or moved one would still force the links of the first.
  std::optional<Link> self, above;
};

// Forces `held` from inside a computation: with `catches`, the self-dependency becomes 100.
Int forceInside(const std::optional<Link>& held, bool catches) {
  if (!catches) return held->force();
  try {
    return held->force();
  } catch (const platform::ErrorCall& e) {
    // Only the self-dependency is turned into a value; an error with any other text goes on to the
    // caller, so an unrelated failure is not mistaken for the expected one.
    if (e.show() != U"Control.Comonad: a value depends on itself") throw;
    return 100;
  }
}

// The display of the link's value, or of the ErrorCall that forcing it raises.
String outcome(const Link& l) {
  // Turning both a value and an error into text lets the test compare either with one check.
  // Exceptions other than ErrorCall pass through and fail the test.
  try {
    return platform::show(l.force());
  } catch (const platform::ErrorCall& e) {
    return e.show();
  }
}

// self = (force above) + q over 5, above = 10 * self.
void tieThroughAbove(Knot& k, bool catches) {
  // `self` is built first because `above` takes it as its base. Its function refers to `above`
  // before that exists, which works because nothing is forced until both are in place. When
  // caught, self = 100 + 5 = 105 and above = 1050.
  k.self.emplace(Link::then(
      [&k, catches](const Int& q) { return forceInside(k.above, catches) + q; }, Link(Int{5})));
  k.above.emplace(Link::then([](const Int& q) { return q * 10; }, *k.self));
}

TEST(Chained, ALinkForcingItselfHoldsWhatItsComputationMakesOfTheFailure) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing and
    // receive the knot as an argument.
    void (*tie)(Knot&, bool catches);
    bool aboveFirst;  // force `above` before `self`
    Int self, above;  // their values when the computation catches the failure
  };
  const Case cases[] = {
      {"a thunk forcing itself",
       [](Knot& k, bool catches) {
         // When caught, the inner force counts as 100, so the link holds 100 + 1 = 101. This knot
         // has no link above it, and the 0 in that column is not read.
         k.self.emplace(Link::later([&k, catches] { return forceInside(k.self, catches) + 1; }));
       },
       false, 101, 0},
      {"a step forcing itself",
       [](Knot& k, bool catches) {
         k.self.emplace(
             Link::then([&k, catches](const Int& q) { return forceInside(k.self, catches) + q; },
                        Link(Int{5})));
       },
       false, 105, 0},
      {"a step forcing the link above it, forced first", tieThroughAbove, false, 105, 1050},
      {"a step forcing the link above it, the link above forced first", tieThroughAbove, true, 105,
       1050},
  };
  for (const Case& c : cases) {
    for (bool catches : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (catches ? ", caught" : ", not caught"));
      // A fresh knot for each case, because links keep their outcome and an earlier case would
      // decide a later one.
      Knot k;
      c.tie(k, catches);
      // The second round reads links that already have an outcome and must find the same one.
      for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<const std::optional<Link>*, Int>> reads{{&k.self, c.self}};
        // Where `above` goes in the list decides which link is forced first, and so from which end
        // the cycle is entered. Both orders must give the same outcomes.
        if (k.above) reads.insert(c.aboveFirst ? reads.begin() : reads.end(), {&k.above, c.above});
        for (const auto& [link, value] : reads) {
          EXPECT_EQ(platform::utf8(outcome(**link)),
                    catches ? platform::utf8(platform::show(value))
                            : "Control.Comonad: a value depends on itself");
        }
      }
    }
  }
}

// A chain squares() -> +1 -> *10 -> +2 whose middle step waits (at an interruptible point) or
// ends its thread on its first run only, and counts of each step's runs.
struct InterruptedChain {
  enum First { Waits, Exits };
  explicit InterruptedChain(First f = Waits) : first(f) {}
  // The members before `top` are initialised first, so the counters and the flag exist when the
  // steps are built. Order matters here: `top` has to stay last.
  const First first;
  std::atomic<int> below{0}, middle{0}, above{0};
  std::atomic<bool> started{false};
  // The steps capture `this`, so the object must not move. The atomic members already make it
  // neither copyable nor movable. Building the chain runs no step.
  decltype(squares()) top = [this] {
    auto s = ts::seeks(
        [this](const Int& q) {
          ++below;
          return q + 1;
        },
        squares());
    auto t = ts::seeks(
        [this](const Int& q) {
          // The old count is tested, so only the first run takes this branch; the run after an
          // interruption goes straight to the result.
          if (middle++ == 0) {
            // The flag is raised before the wait, so a thread that sees it knows the middle link
            // is being computed and the link below is done.
            started.store(true);
            started.notify_all();
            if (first == Exits) ::pthread_exit(nullptr);
            // The delay must outlast the interruption. If it ran out first, this run would finish
            // normally and the middle step would not be needed a second time.
            platform::threadDelay(60'000'000);
          }
          return q * 10;
        },
        s);
    // The whole chain from position 3: 3 + 1 = 4, 4 * 10 = 40, 40 + 2 = 42.
    return ts::seeks(
        [this](const Int& q) {
          ++above;
          return q + 2;
        },
        t);
  }();
  // Each step ran once, but the middle one twice: the link below the interrupted one stays
  // computed, the interrupted one and the one above it are computed again.
  bool computedAgain() {
    // Returns a bool for use in a forked child, which reports to its parent through its exit
    // status. The position comes first in the condition because demanding it is what brings the
    // counts to their final values.
    return ts::pos(top) == 42 && below.load() == 1 && middle.load() == 2 && above.load() == 1;
  }
  // The same conditions as separate expectations, for tests in the main process, where each wrong
  // count is reported by itself. The position again has to be read first.
  void expectComputedAgain() {
    EXPECT_EQ(ts::pos(top), 42);
    EXPECT_EQ(below.load(), 1);
    EXPECT_EQ(middle.load(), 2);
    EXPECT_EQ(above.load(), 1);
  }
};

// An asynchronous exception that ends a step (a time limit, a killed thread) fails no position:
// the interrupted thread alone receives it, and the next force, or a thread waiting for the
// position, computes the links it left.
TEST(StoreT, AnInterruptedSeekIsComputedAgainByTheNextForce) {
  InterruptedChain c;
  // The time limit strikes while the middle step waits, so no position comes back. The link below
  // has its value by then, and the one above has not started.
  EXPECT_EQ(platform::timeout_(20'000, [&] { return ts::pos(c.top); }), std::nullopt);
  c.expectComputedAgain();
}

TEST(StoreT, AWaiterComputesThePositionWhenTheComputingThreadIsKilled) {
  InterruptedChain c;
  auto killed = platform::newEmptyMVar<String>();
  platform::ThreadId t = platform::forkIO([&] {
    // The thread reports how its read ended. Catching the exception here also lets the test take
    // the message and know the read is over before it goes on.
    try {
      (void)ts::pos(c.top);
      platform::putMVar(killed, String(U"not interrupted"));
    } catch (const platform::SomeAsyncException& e) {
      platform::putMVar(killed, e.show());
    }
  });
  // Blocks until the flag is no longer false. Without this the waiter could get to the middle link
  // first and compute it itself, and there would be no wait to test.
  c.started.wait(false);
  std::atomic<pid_t> tid{0};
  String waited;
  std::thread waiter([&] {
    // The thread publishes its own kernel id, which the test needs to see whether it is asleep; 0
    // means it has not started yet.
    tid.store(::gettid());
    try {
      waited = platform::show(ts::pos(c.top));
    } catch (const platform::Exception& e) {
      waited = e.show();
    }
  });
  while (tid.load() == 0) std::this_thread::yield();
  // The kill must come only after the waiter has gone to sleep on the link. Killed earlier, the
  // link would already be free when the waiter arrived, and the handover would not be exercised.
  EXPECT_TRUE(platform::testing::awaitSleeping(tid.load())) << "the waiter never came to wait";
  platform::killThread(t);
  EXPECT_EQ(platform::takeMVar(killed), U"thread killed");
  // `waited` is a plain string written by the other thread, so it may be read only after the join.
  waiter.join();
  EXPECT_EQ(waited, U"42");
  // The middle step ran once in the killed thread and once in the waiter; the step below ran only
  // in the killed thread.
  c.expectComputedAgain();
}

// In a forked child, so that a forced unwind swallowed (which ends the process) fails the test
// instead of the test binary.
TEST(StoreT, AThreadThatExitsInASeekLeavesThePositionUnforced) {
  pid_t child = platform::forkProcess([] {
    ::alarm(10);
    InterruptedChain c(InterruptedChain::Exits);
    // The step ends this inner thread alone, so the join returns and the child's own thread can
    // force the position again.
    std::thread([&c] { (void)ts::pos(c.top); }).join();
    if (!c.computedAgain()) ::_exit(1);
  });
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(StoreT, DuplicateKeepsThePositionAndPeeksAreMoves) {
  auto s = squares();
  auto d = cw::duplicate(s);
  EXPECT_EQ(ts::pos(d), 3);
  // Extracting from the duplicate gives back a store at the same position, and extracting once
  // more gives its value, 9.
  EXPECT_EQ(ts::pos(cw::extract(d)), 3);
  EXPECT_EQ(cw::extract(cw::extract(d)), 9);
  // The value of the duplicate at 7 is the store moved to 7, with the same accessor, so it reads
  // 49.
  auto moved = ts::peek(Int{7}, d);
  EXPECT_EQ(ts::pos(moved), 7);
  EXPECT_EQ(cw::extract(moved), 49);
}

TEST(StoreT, ApplicativeCombinesPositionsLeftFirst) {
  using Fn = std::function<String(String)>;
  using K = ts::StoreTK<String, platform::IdentityK>;
  auto p = platform::pure<K>(Int{5});
  // pure stands at the empty position, and its accessor gives 5 wherever it is read.
  EXPECT_EQ(ts::pos(p), U"");
  EXPECT_EQ(ts::peek(String(U"x"), p), 5);
  auto f = ts::store([](const String& q) { return Fn([q](String v) { return q + v; }); }, String(U"ab"));
  auto a = ts::store([](const String& q) { return q + U"!"; }, String(U"cd"));
  auto r = platform::ap(f, a);
  EXPECT_EQ(ts::pos(r), U"abcd");
  // Both accessors are read at the same position and the function is applied to the value: at U"z"
  // they give U"z" + U"z!". The stored positions U"ab" and U"cd" play no part in a peek.
  EXPECT_EQ(ts::peek(String(U"z"), r), U"zz!");
  EXPECT_EQ(ts::peek(String(U"y"), platform::then(f, a)), U"y!");
  EXPECT_EQ(ts::pos(platform::thenLeft(f, a)), U"abcd");
  auto glued = cw::apW(f, a);
  EXPECT_EQ(ts::pos(glued), U"abcd");
  // Here the combined position U"abcd" is used: the function puts it in front of the value
  // U"abcd!".
  EXPECT_EQ(cw::extract(glued), U"abcdabcd!");
}

TEST(StoreT, LowerAppliesEachAccessorAtThePosition) {
  using S = ts::StoreT<Int, platform::NonEmptyK, Int>;
  NonEmpty<S::accessor_type> accs([](const Int& q) { return q + 1; }, {[](const Int& q) { return q * 10; }});
  S s(accs, Int{4});
  // Each accessor is read at the one shared position: 4 + 1 = 5 and 4 * 10 = 40.
  EXPECT_EQ(control_comonad_trans_class::lower(s).toList(), (Ints{5, 40}));
}

// ---- TracedT ------------------------------------------------------------------------------------

TEST(TracedT, TracesWithoutAMonoidAndExtractsAtMempty) {
  auto noMonoid = tt::traced<Int>([](const Int& t) { return t * 2; });
  // Tracing at a given value only applies the function. It is extract that needs an empty trace
  // value, as the U"." below shows.
  EXPECT_EQ(tt::trace(Int{21}, noMonoid), 42);
  auto t = tt::traced<String>([](const String& s) { return s + U"."; });
  EXPECT_EQ(cw::extract(t), U".");
  EXPECT_EQ(tt::runTraced(t)(String(U"a")), U"a.");
}

TEST(TracedT, ListensAndCensors) {
  auto t = tt::traced<String>([](const String& s) { return static_cast<Int>(s.size()); });
  EXPECT_EQ(tt::trace(String(U"abc"), tt::listen(t)), (std::pair<Int, String>(3, U"abc")));
  // The function changes only the trace value that is reported: the result is still the length of
  // U"ab", 2, beside the doubled U"abab".
  EXPECT_EQ(tt::trace(String(U"ab"), tt::listens([](const String& s) { return s + s; }, t)),
            (std::pair<Int, String>(2, U"abab")));
  // Here the trace value is changed before the function sees it, so the length is that of
  // U"abcde", 5.
  EXPECT_EQ(tt::trace(String(U"ab"), tt::censor([](const String& s) { return s + U"cde"; }, t)), 5);
}

TEST(TracedT, PureAndApNeedNoMonoid) {
  using K = tt::TracedTK<Int, platform::IdentityK>;
  using Fn = std::function<Int(Int)>;
  auto p = platform::pure<K>(Int{9});
  EXPECT_EQ(tt::trace(Int{5}, p), 9);
  auto f = tt::traced<Int>([](const Int& t) { return Fn([t](Int x) { return t * x; }); });
  auto a = tt::traced<Int>([](const Int& t) { return t + 1; });
  // Both sides are read at the same trace value: at 3 the argument is 3 + 1 = 4 and the function
  // multiplies it by 3, giving 12. Nothing is appended, hence no monoid.
  EXPECT_EQ(tt::trace(Int{3}, platform::ap(f, a)), 12);
  EXPECT_EQ(tt::trace(Int{3}, platform::then(f, a)), 4);
  EXPECT_EQ(tt::trace(Int{3}, platform::liftA2([](Int x, Int y) { return x - y; }, a, a)), 0);
}

TEST(TracedT, LowerHoldsEachFunctionAtMempty) {
  using T = tt::TracedT<String, platform::NonEmptyK, Int>;
  T t{NonEmpty<T::function_type>([](const String& s) { return static_cast<Int>(s.size()); },
                                 {[](const String&) { return Int{7}; }})};
  // Each function is read at the empty string: the first gives its length, 0, and the second its
  // constant 7.
  EXPECT_EQ(control_comonad_trans_class::lower(t).toList(), (Ints{0, 7}));
}

TEST(TracedT, ImapPassesTheTraceValueAndTheInnerIndex) {
  using T = tt::TracedT<String, platform::NonEmptyK, Int>;
  using I = std::pair<String, Int>;
  T t{NonEmpty<T::function_type>([](const String&) { return Int{0}; }, {[](const String&) { return Int{0}; }})};
  auto indexed = withindex::imap([](const I& i, Int) { return i; }, t);
  // The index pairs the trace value being read with the element's place in the wrapped list: the
  // head has 0 and the first element of the tail, below, has 1.
  EXPECT_EQ(tt::trace(String(U"q"), indexed), (I(U"q", 0)));
  EXPECT_EQ(indexed.runTracedT.tail()[0](String(U"r")), (I(U"r", 1)));
}

TEST(TracedT, DistributeGathersTheValuesAtEachTrace) {
  using T = tt::Traced<String, Int>;
  std::vector<T> ts_{tt::traced<String>([](const String& s) { return static_cast<Int>(s.size()); }),
                     tt::traced<String>([](const String&) { return Int{-1}; })};
  auto d = platform::distribute(ts_);
  // The list of traced values has become one traced value giving a list: at U"abc" the first
  // yields 3 and the second -1, in the order of the list.
  EXPECT_EQ(tt::trace(String(U"abc"), d), (Ints{3, -1}));
  auto c = platform::collect([](Int k) { return tt::traced<String>([k](const String& s) { return k + static_cast<Int>(s.size()); }); },
                             Ints{10, 20});
  // collect makes a traced value from each number and then gathers them: at U"a" they give 10 + 1
  // and 20 + 1.
  EXPECT_EQ(tt::trace(String(U"a"), c), (Ints{11, 21}));
  auto m = platform::distributeM(platform::Just(ts_[0]));
  // The same exchange through an optional: a traced value inside Just becomes one whose result is
  // Just the length, 2.
  EXPECT_EQ(tt::trace(String(U"ab"), m), platform::Just(Int{2}));
}

}  // namespace foundry::trans_test
