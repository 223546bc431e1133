// 10^7 `modifyPrime` steps in a strict StateT over Identity, the same loop through a ReaderT over
// that StateT, in a StateT over an ExceptT over Identity (and with a lifted step of the ExceptT
// layer before each), in an ExceptT over a StateT over Identity and in an RWST over Identity, each
// against a plain C++ loop doing the same updates in the same run (`bench::compare`: counters
// `baseline_ms` and `ratio`).

// GCC reports moving the `Either<String, Int>` results of the ExceptT rows (inside the engine's
// headers) as a read of uninitialised memory: a known false positive.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>

#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/state.hpp>

#include "Control/Monad/State/Class.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace p = platform;
namespace st = control_monad_state_class;

namespace {

constexpr p::Int kSteps = 10'000'000;

p::Int step(p::Int s) { return s + 1; }

void plainLoop() {
  p::Int s = 0;
  for (p::Int i = 0; i < kSteps; ++i) {
    s = step(s);
    benchmark::DoNotOptimize(s);
  }
}

// The loop written with bind: each step is a `modifyPrime` followed by the rest of the loop.
template <class K>
struct Loop {
  const p::Of<K, p::Unit>* tick;
  const p::Of<K, p::Unit>* done;
  p::Int n;
  p::Of<K, p::Unit> operator()(p::Unit) const {
    if (n == 0) return *done;
    return p::bind(*tick, Loop{tick, done, n - 1});
  }
};

template <class K, class Run>
void runLoop(benchmark::State& state, Run run) {
  const auto tick = st::modifyPrime<K>(step);
  const auto done = p::pure<K>(p::unit);
  bench::compare(
      state,
      [&] {
        p::Int final = run(Loop<K>{&tick, &done, kSteps}(p::unit));
        if (final != kSteps) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(final);
      },
      plainLoop);
}

using Strict = p::StrictStateTK<p::Int, p::IdentityK>;
using Reader = p::ReaderTK<p::Int, Strict>;
using OverExcept = p::StateTK<p::Int, p::ExceptTK<p::String, p::IdentityK>>;
using RWS = p::RWSTK<p::Int, std::vector<p::Int>, p::Int, p::IdentityK>;

void BM_StrictStateT(benchmark::State& state) {
  runLoop<Strict>(state, [](const p::StrictStateT<p::Int, p::IdentityK, p::Unit>& m) {
    return p::runIdentity(p::execStateT(m, 0));
  });
}

void BM_ReaderTOverStrictStateT(benchmark::State& state) {
  runLoop<Reader>(state, [](const p::ReaderT<p::Int, Strict, p::Unit>& m) {
    return p::runIdentity(p::execStateT(p::runReaderT(m, 0), 0));
  });
}

void BM_StateTOverExceptT(benchmark::State& state) {
  runLoop<OverExcept>(state, [](const p::Of<OverExcept, p::Unit>& m) {
    const auto r = p::runIdentity(p::runExceptT(p::execStateT(m, 0)));
    return r.isRight() ? r.fromRight() : -1;
  });
}

// The other order: the ExceptT layer passes each step to the state layer below it.
using ExceptOverState = p::ExceptTK<p::String, Strict>;
void BM_ExceptTOverStateT(benchmark::State& state) {
  runLoop<ExceptOverState>(state, [](const p::Of<ExceptOverState, p::Unit>& m) {
    return p::runIdentity(p::execStateT(p::runExceptT(m), 0));
  });
}

// A StateT over an ExceptT whose every step is also a step of the ExceptT layer (a lifted
// `Right`), as a `throwError` that is not taken would be.
void BM_StateTOverExceptTLifted(benchmark::State& state) {
  using EK = p::ExceptTK<p::String, p::IdentityK>;
  const auto right =
      p::lift<p::StateTT<p::Int>>(EK::except(p::Either<p::String, p::Unit>(p::Right(p::unit))));
  const auto tick = p::then(right, st::modifyPrime<OverExcept>(step));
  const auto done = p::pure<OverExcept>(p::unit);
  bench::compare(
      state,
      [&] {
        const auto m = Loop<OverExcept>{&tick, &done, kSteps}(p::unit);
        const auto r = p::runIdentity(p::runExceptT(p::execStateT(m, 0)));
        if (!r.isRight() || r.fromRight() != kSteps) state.SkipWithError("wrong count");
      },
      plainLoop);
}

void BM_RWSTOverIdentity(benchmark::State& state) {
  runLoop<RWS>(state, [](const p::Of<RWS, p::Unit>& m) {
    return p::runIdentity(p::execRWST(m, 0, 0)).first;
  });
}

}  // namespace

BENCHMARK(BM_StrictStateT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderTOverStrictStateT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateTOverExceptT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExceptTOverStateT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateTOverExceptTLifted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RWSTOverIdentity)->Unit(benchmark::kMillisecond);
}  // namespace foundry

BENCHMARK_MAIN();
