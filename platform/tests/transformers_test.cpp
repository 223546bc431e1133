// The state, reader, writer and RWS transformers' own operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <platform/control/function.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/accum.hpp>
#include <platform/control/transformers/cont.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/select.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>

#include "stack_depth.hpp"

namespace foundry::transformers_test {

using platform::Either;
using platform::Identity;
using platform::IdentityK;
using platform::Int;
using platform::IO;
using platform::IOK;
using platform::Maybe;
using platform::String;
using platform::Unit;
using platform::unit;
namespace p = platform;

using Log = std::vector<int>;

TEST(Identity, SequencesByApplication) {
  auto m = p::bind(Identity<int>{2}, [](int x) { return Identity<int>{x * 3}; });
  EXPECT_EQ(p::runIdentity(m), 6);
  EXPECT_EQ(p::fmap([](int x) { return x + 1; }, Identity<int>{1}).value, 2);
}

// A function is a computation that reads its argument: bind passes one argument to the first step
// and to the step built from its result. At 5, twice gives 10 and the second step adds the same 5,
// hence 15; pure ignores the argument.
TEST(Function, HandsTheSameEnvironmentToBothSteps) {
  std::function<int(int)> twice = [](int r) { return 2 * r; };
  auto m =
      p::bind(twice, [](int x) { return std::function<int(int)>([x](int r) { return x + r; }); });
  EXPECT_EQ(m(5), 15);
  EXPECT_EQ(p::pure<p::FunctionK<int>>(7)(123), 7);
  EXPECT_EQ(p::fmap([](int x) { return x - 1; }, twice)(4), 7);
}

TEST(StateT, OwnOperationsInBothForms) {
  using L = p::StateTK<int, IdentityK>;
  using S = p::StrictStateTK<int, IdentityK>;
  auto lazy = p::bind(L::get(), [](int s) {
    return p::then(L::put(s + 1), L::gets([](int t) { return t * 10; }));
  });
  auto strict = p::bind(S::get(), [](int s) {
    return p::then(S::put(s + 1), S::gets([](int t) { return t * 10; }));
  });
  EXPECT_EQ(p::runIdentity(p::runStateT(lazy, 4)), std::make_pair(50, 5));
  EXPECT_EQ(p::runIdentity(p::runStateT(strict, 4)), std::make_pair(50, 5));
  // state takes the old state to a pair of value and new state. From 3 that is (6, 4); evalStateT
  // keeps the 6 and execStateT the 4.
  EXPECT_EQ(p::runIdentity(
                p::evalStateT(S::state([](int s) { return std::make_pair(s * 2, s + 1); }), 3)),
            6);
  EXPECT_EQ(p::runIdentity(
                p::execStateT(S::state([](int s) { return std::make_pair(s * 2, s + 1); }), 3)),
            4);
  // withStateT changes the state before the computation runs: 1 becomes 7 and modify makes it 8.
  // Applied afterwards it would give 14.
  EXPECT_EQ(
      p::runIdentity(p::execStateT(
          p::withStateT([](int s) { return s * 7; }, L::modify([](int s) { return s + 1; })), 1)),
      8);
  static_assert(
      !std::is_same_v<p::StateT<int, IdentityK, int>, p::StrictStateT<int, IdentityK, int>>);
}

TEST(StateT, ModifyPrimeEvaluatesTheNewState) {
  using K = p::StateTK<p::Lazy<int>, IdentityK>;
  auto failing = [](const p::Lazy<int>&) {
    return p::Lazy<int>([]() -> int { throw p::ErrorCall(U"bad state"); });
  };
  // modify leaves the failing state deferred; a later put replaces it without the failure surfacing.
  auto replaced = p::then(K::modify(failing), K::put(p::Lazy<int>::ready(3)));
  EXPECT_EQ(p::runIdentity(p::execStateT(replaced, p::Lazy<int>::ready(0))).force(), 3);
  // modifyPrime forces the new state during the run, so the error comes out although nothing here
  // calls force.
  EXPECT_THROW(p::runIdentity(p::execStateT(K::modifyPrime(failing), p::Lazy<int>::ready(0))),
               p::ErrorCall);
}

TEST(StateT, OverMaybeAndEitherStopsAtTheFailure) {
  using M = p::StateTK<int, p::MaybeK>;
  // The continuation counts its own calls. An empty Maybe has no value to hand on, so it is never
  // entered, and the run gives no state either.
  int after = 0;
  auto stop = p::bind(p::lift<p::StateTT<int>>(Maybe<int>()), [&after](int) {
    ++after;
    return M::put(1);
  });
  EXPECT_EQ(p::runStateT(stop, 0), std::nullopt);
  EXPECT_EQ(after, 0);
  using E = p::StrictStateTK<int, p::EitherK<String>>;
  // The put succeeds, yet the Left below the state layer replaces the whole pair of value and
  // state, so the 5 is lost with it.
  auto left = p::then(E::put(5),
                      p::lift<p::StrictStateTT<int>>(Either<String, Unit>(p::Left(String(U"no")))));
  EXPECT_EQ(p::runStateT(left, 0).fromLeft(), U"no");
}

TEST(StateT, MapStateTAndLiftCatch) {
  using K = p::StateTK<int, IdentityK>;
  auto m = p::mapStateT(
      [](const Identity<std::pair<int, int>>& x) { return Maybe<std::pair<int, int>>(x.value); },
      K::get());
  EXPECT_EQ(p::runStateT(m, 2), (Maybe<std::pair<int, int>>(std::make_pair(2, 2))));

  using E = p::StateTK<int, p::EitherK<String>>;
  // The inner layer's catch, handed to liftCatch. h already yields an inner result, so both
  // branches fit one type, and a Right passes through untouched.
  auto catchEither = [](const Either<String, std::pair<int, int>>& x, auto h) {
    return x.isLeft() ? h(x.fromLeft()) : x;
  };
  auto failing =
      p::then(E::put(9), p::lift<p::StateTT<int>>(Either<String, int>(p::Left(String(U"e")))));
  auto caught = p::liftCatch(catchEither, failing, [](const String& e) {
    return E::gets([e](int s) { return int(e.size()) + s; });
  });
  // The put of 9 is undone by the failure: the handler adds the length of the one-character error
  // to state 1, giving 2.
  EXPECT_EQ(p::runStateT(caught, 1).fromRight(),
            std::make_pair(2, 1));  // the handler sees the state at entry
}

TEST(ReaderT, AskReaderLocalAndMaps) {
  using K = p::ReaderTK<int, IdentityK>;
  auto m = p::bind(K::ask(), [](int r) { return K::reader([r](int e) { return r + e; }); });
  EXPECT_EQ(p::runIdentity(p::runReaderT(m, 4)), 8);
  EXPECT_EQ(
      p::runIdentity(p::runReaderT(p::withReaderT([](int r) { return r * 10; }, K::ask()), 2)), 20);
  auto str = p::withReaderT<String>([](const String& s) { return int(s.size()); }, K::ask());
  EXPECT_EQ(p::runIdentity(p::runReaderT(str, String(U"abc"))), 3);
  auto mapped =
      p::mapReaderT([](const Identity<int>& x) { return Maybe<int>(x.value + 1); }, K::ask());
  EXPECT_EQ(p::runReaderT(mapped, 1), Maybe<int>(2));
  EXPECT_EQ(p::runIdentity(p::runReaderT(K::local([](int r) { return r - 1; }, K::ask()), 1)), 0);
}

// Over a state transformer, a reader computation runs in the state's own loop: each step must see
// the environment of the innermost run, through `local`, nested runs and nested readers.
TEST(ReaderT, OverStateTSeesTheEnvironmentInScope) {
  using S = p::StrictStateTK<Int, IdentityK>;
  using K = p::ReaderTK<Int, S>;
  // Appends the environment to the state as a decimal digit, so the final number spells out which
  // environment each step saw and in what order.
  auto addEnv = p::bind(K::ask(), [](Int r) {
    return p::lift<p::ReaderTT<Int>>(S::modify([r](Int s) { return s * 10 + r; }));
  });
  // Environments 1, 2, 1 take the state 0 to 1, 12 and 121. The last digit shows that local's
  // change ends with its computation.
  auto withLocal = p::then(addEnv, p::then(K::local([](Int r) { return r + 1; }, addEnv), addEnv));
  EXPECT_EQ(p::runIdentity(p::execStateT(p::runReaderT(withLocal, 1), 0)), 121);
  // The nested run supplies its own 7: 0 becomes 2, 27 and 272, so the outer 2 must be back in
  // place afterwards.
  auto nestedRun =
      p::then(addEnv, p::then(p::lift<p::ReaderTT<Int>>(p::runReaderT(addEnv, 7)), addEnv));
  EXPECT_EQ(p::runIdentity(p::execStateT(p::runReaderT(nestedRun, 2), 0)), 272);

  using K2 = p::ReaderTK<Int, K>;  // same environment type, its own layer
  auto both = p::bind(K2::ask(), [](Int outer) {
    return p::lift<p::ReaderTT<Int>>(
        p::fmap([outer](Int inner) { return outer * 100 + inner; }, K::ask()));
  });
  // The outer layer K2 is run first, with 3, and leaves a K computation that gets 4, hence 3 * 100
  // + 4. Mixing up the two layers would give 403, 303 or 404.
  EXPECT_EQ(p::runIdentity(p::evalStateT(p::runReaderT(p::runReaderT(both, 3), 4), 0)), 304);
}

TEST(ReaderT, OverStateTKeepsTheEnvironmentAcrossInnerStepsAndStops) {
  using S = p::StateTK<Int, IOK>;
  using K = p::ReaderTK<Int, S>;
  std::vector<Int> seen;
  // The environment is recorded when the IO step runs, not when the computation is built. seen is
  // captured by reference and must outlive the run.
  auto see = p::bind(K::ask(), [&seen](Int r) {
    return p::lift<p::ReaderTT<Int>>(
        p::lift<p::StateTT<Int>>(p::io([&seen, r] { seen.push_back(r); })));
  });
  auto m = p::then(see, p::then(K::local([](Int r) { return r * 2; }, p::then(see, see)), see));
  // runStateT gives an IO; the final call performs it, and seen stays empty until then.
  p::runStateT(p::runReaderT(m, 5), 0)();
  EXPECT_EQ(seen, (std::vector<Int>{5, 10, 10, 5}));

  using SM = p::StateTK<Int, p::MaybeK>;
  using KM = p::ReaderTK<Int, SM>;
  auto stop = p::lift<p::ReaderTT<Int>>(p::lift<p::StateTT<Int>>(Maybe<Unit>()));
  EXPECT_FALSE(p::runStateT(p::runReaderT(p::then(stop, KM::ask()), 1), 0).has_value());
  EXPECT_EQ(p::runStateT(p::runReaderT(p::then(KM::ask(), KM::ask()), 1), 0),
            p::Just(std::make_pair(Int{1}, Int{0})));
}

// One computation run by several threads at once: shared nodes are counted atomically, and the
// small steps that binds copy are only read.
TEST(StrictStateT, SharedComputationsRunOnManyThreadsAtOnce) {
  using S = p::StrictStateTK<Int, IdentityK>;
  const auto tick = S::modify([](Int s) { return s + 1; });
  const auto add =
      S::modify([pad = std::vector<Int>{2}](Int s) { return s + pad[0]; });  // not copied
  // Builds its chain one step at a time while running: each continuation calls loop again for n -
  // 1. It captures loop by reference, so loop has to stay alive until every thread is done, and
  // the threads call it at the same time.
  std::function<p::StrictStateT<Int, IdentityK, Unit>(Int)> loop = [&](Int n) {
    if (n == 0) return p::pure<S>(unit);
    return p::bind(n % 2 == 0 ? tick : add, [&loop, n](Unit) { return loop(n - 1); });
  };
  p::StrictStateT<Int, IdentityK, Unit> shared = p::pure<S>(unit);
  // Nests the binds to the left, a different shape from the right-nested chain of loop, and adds
  // 1000 * 2 to the state.
  for (int i = 0; i < 1000; ++i) shared = p::then(shared, add);
  const auto m = p::then(shared, loop(20000));
  // Sized before the threads start, so that each thread writes its own element and the vector
  // never moves.
  std::vector<Int> results(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] { results[t] = p::runIdentity(p::execStateT(m, Int(t))); });
  }
  for (auto& t : threads) t.join();
  // Thread t starts from state t. The shared prefix adds 2000; loop runs 10000 even steps of 1 and
  // 10000 odd steps of 2, adding 30000.
  for (std::size_t t = 0; t < results.size(); ++t) EXPECT_EQ(results[t], Int(t) + 2000 + 30000);
}

TEST(WriterT, LogOperationsOfEachForm) {
  using L = p::WriterTK<Log, IdentityK>;
  using S = p::StrictWriterTK<Log, IdentityK>;
  using C = p::CPSWriterTK<Log, IdentityK>;
  auto doubled = [](const Log& w) {
    Log out = w;
    out.insert(out.end(), w.begin(), w.end());
    return out;
  };
  // The argument is a tag: its type alone selects the writer form, and its value is not used.
  auto run = [&](auto K) {
    using T = decltype(K);
    // The log becomes [1, 2], while listen pairs the 7 with what its own computation wrote, [2].
    auto m = p::then(T::tell(Log{1}), T::listen(T::writer(std::make_pair(7, Log{2}))));
    // pass expects a value paired with a function on the log and applies that function to
    // everything m wrote: [1, 2] becomes [1, 2, 1, 2].
    auto passed = T::pass(p::fmap(
        [&](const std::pair<int, Log>& x) {
          return std::make_pair(x.first, std::function<Log(const Log&)>(doubled));
        },
        m));
    return std::make_tuple(
        p::runIdentity(p::runWriterT(m)), p::runIdentity(p::execWriterT(passed)),
        p::runIdentity(p::execWriterT(T::censor([](const Log&) { return Log{9}; }, m))));
  };
  // A braced list needs one element type, so this also requires the three forms to give results of
  // the same type.
  for (auto result : {run(L{}), run(S{}), run(C{})}) {
    auto [listened, passedLog, censored] = result;
    EXPECT_EQ(listened.first, std::make_pair(7, Log{2}));
    EXPECT_EQ(listened.second, (Log{1, 2}));
    EXPECT_EQ(passedLog, (Log{1, 2, 1, 2}));
    EXPECT_EQ(censored, Log{9});
  }
}

TEST(CPSWriterT, OperationsAppendToTheLogSoFar) {
  using C = p::CPSWriterTK<Log, IdentityK>;
  auto so = Log{1, 2};
  EXPECT_EQ(p::runIdentity(p::runWriterTFrom(C::tell(Log{3}), so)).second, (Log{1, 2, 3}));
  // listen reports its computation's own [3], without the earlier part, though the final log holds
  // both.
  auto listened = p::runIdentity(p::runWriterTFrom(C::listen(C::tell(Log{3})), so));
  EXPECT_EQ(listened.first, std::make_pair(unit, Log{3}));
  EXPECT_EQ(listened.second, (Log{1, 2, 3}));
  // The function doubles what was written inside pass, so [3] becomes [3, 3] after the earlier
  // part. Applied to the whole log it would give [1, 2, 3, 1, 2, 3].
  auto twice = C::pass(p::fmap(
      [](Unit) {
        return std::make_pair(5, std::function<Log(const Log&)>([](const Log& w) {
                                Log out = w;
                                out.insert(out.end(), w.begin(), w.end());
                                return out;
                              }));
      },
      C::tell(Log{3})));
  EXPECT_EQ(p::runIdentity(p::runWriterTFrom(twice, so)), std::make_pair(5, Log{1, 2, 3, 3}));
  auto mapped = p::mapWriterT(
      [](const Identity<std::pair<Unit, Log>>& x) { return Maybe<std::pair<Unit, Log>>(x.value); },
      C::tell(Log{4}));
  EXPECT_EQ(p::runWriterT(mapped)->second, Log{4});
}

TEST(PairWriter, IsTheLogFirstComputation) {
  auto m = p::bind(std::make_pair(String(U"a"), 1),
                   [](int x) { return std::make_pair(String(U"b"), x + 1); });
  EXPECT_EQ(m, std::make_pair(String(U"ab"), 2));
  EXPECT_EQ(p::pure<p::PairK<String>>(3), std::make_pair(String(), 3));
}

TEST(RWST, OwnOperationsOfEachForm) {
  auto scenario = [](auto K) {
    using T = decltype(K);
    // With environment 2 and state 40 the state becomes 42; local makes the environment 200 for
    // asks, which gives 201. The result tuple holds value, state and log in that order.
    auto m = p::bind(T::ask(), [](int r) {
      return p::then(
          T::tell(String(U"x")),
          p::then(T::modify([r](int s) { return s + r; }),
                  T::local([](int e) { return e * 100; }, T::asks([](int e) { return e + 1; }))));
    });
    auto listened = T::listen(p::then(T::tell(String(U"y")), T::get()));
    return std::make_pair(p::runIdentity(p::runRWST(m, 2, 40)),
                          p::runIdentity(p::runRWST(listened, 0, 3)));
  };
  auto check = [](auto result) {
    EXPECT_EQ(result.first, std::make_tuple(201, 42, String(U"x")));
    EXPECT_EQ(std::get<0>(result.second), std::make_pair(3, String(U"y")));
    EXPECT_EQ(std::get<2>(result.second), U"y");
  };
  check(scenario(p::RWSTK<int, String, int, IdentityK>{}));
  check(scenario(p::StrictRWSTK<int, String, int, IdentityK>{}));
  check(scenario(p::CPSRWSTK<int, String, int, IdentityK>{}));
  using C = p::CPSRWSTK<int, String, int, IdentityK>;
  EXPECT_EQ(p::runIdentity(p::evalRWST(C::tell(U"z"), 0, 0)), std::make_pair(unit, String(U"z")));
  EXPECT_EQ(p::runIdentity(p::execRWST(C::put(6), 0, 0)), std::make_pair(6, String()));
}

}  // namespace foundry::transformers_test
