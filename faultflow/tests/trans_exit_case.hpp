// The exit case that generalBracket hands to release, exactly, with the very exception that ended
// use: the helpers and fixture of trans_exit_case_test.cpp (stacks over IO) and
// trans_exit_case_maybe_test.cpp (stacks over a MaybeT over IO).
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Control/Monad/Catch.hpp"
#include "Control/Monad/Catch/Pure.hpp"
#include "trans_fixture.hpp"

namespace foundry::trans_exit_case {

namespace c = control_monad_catch;
namespace cp = control_monad_catch_pure;
using namespace platform;
using c::ExitCase;
using trans_fixture::cs;

// ---- Running any of the stacks below to an optional value ----

template <class K>
struct IsMaybeT : std::false_type {};
template <class MK>
struct IsMaybeT<MaybeTK<MK>> : std::true_type {};
template <class K>
struct IsExceptT : std::false_type {};
template <class E, class MK>
struct IsExceptT<ExceptTK<E, MK>> : std::true_type {};
template <class K>
struct IsCatchT : std::false_type {};
template <class MK>
struct IsCatchT<cp::CatchTK<MK>> : std::true_type {};

// The short-circuit of K: its own stop (MaybeT, ExceptT), or the stop of a layer below, lifted.
template <class K>
constexpr bool kShortCircuits = IsMaybeT<K>::value || IsExceptT<K>::value;
template <class K>
  requires IsTransTag<K>
constexpr bool kShortCircuits<K> =
    IsMaybeT<K>::value || IsExceptT<K>::value || kShortCircuits<typename K::inner>;
template <class K>
Of<K, int> shortCircuit() {
  if constexpr (IsMaybeT<K>::value) {
    return K::template nothing<int>();
  } else if constexpr (IsExceptT<K>::value) {
    return K::template throwE<int>(String(U"left"));
  } else {
    return lift<typename K::trans>(shortCircuit<typename K::inner>());
  }
}

// m run by its outer layer (environment 0, state 0, empty log): the computation of the layer
// below giving m's value, a stop of m's own layer made the stop of the layer below.
template <class M>
auto lower(const M& m) {
  using K = KindOf_t<M>;
  using MK = typename K::inner;
  if constexpr (IsStateTComputation<M>) {
    return platform::fmap([](const std::pair<int, int>& p) { return p.first; }, runStateT(m, 0));
  } else if constexpr (IsWriterTComputation<M>) {
    return platform::fmap([](const std::pair<int, String>& p) { return p.first; }, runWriterT(m));
  } else if constexpr (IsRWSTComputation<M>) {
    return platform::fmap([](const std::tuple<int, int, String>& t) { return std::get<0>(t); },
                runRWST(m, 0, 0));
  } else if constexpr (std::is_same_v<M, ReaderT<int, MK, int>>) {
    return runReaderT(m, 0);
  } else if constexpr (std::is_same_v<M, IdentityT<MK, int>>) {
    return runIdentityT(m);
  } else if constexpr (IsCatchT<K>::value) {
    // A CatchT failure is raised in the layer below.
    return platform::bind(cp::runCatchT(m), [](const Either<SomeException, int>& r) {
      if (r.isLeft()) return c::throwM<MK, int>(cs, r.fromLeft());
      return pure<MK>(r.fromRight());
    });
  } else if constexpr (IsMaybeT<K>::value) {
    return platform::bind(runMaybeT(m),
                [](const Maybe<int>& x) { return x ? pure<MK>(*x) : shortCircuit<MK>(); });
  } else {
    return platform::bind(runExceptT(m), [](const Either<String, int>& r) {
      return r.isLeft() ? shortCircuit<MK>() : pure<MK>(r.fromRight());
    });
  }
}

// The value m gives, or nothing for a short-circuit; what it raises leaves.
template <class M>
std::optional<int> outcome(const M& m) {
  using K = KindOf_t<M>;
  if constexpr (std::is_same_v<K, IOK>) {
    return m();
  } else if constexpr (std::is_same_v<K, MaybeTK<IOK>>) {
    return runMaybeT(m)();
  } else if constexpr (std::is_same_v<K, ExceptTK<String, IOK>>) {
    auto r = runExceptT(m)();
    if (r.isLeft()) return std::nullopt;
    return r.fromRight();
  } else {
    return outcome(lower(m));
  }
}

// ---- The table ----

template <class MK>
using Stacks = ::testing::Types<
    IdentityTK<MK>, StateTK<int, MK>, StrictStateTK<int, MK>, ReaderTK<int, MK>,
    WriterTK<String, MK>, StrictWriterTK<String, MK>, RWSTK<int, String, int, MK>,
    StrictRWSTK<int, String, int, MK>, MaybeTK<MK>, ExceptTK<String, MK>, cp::CatchTK<MK>>;

template <class K>
class ExitCases : public ::testing::Test {
 protected:
  const SomeException boom = SomeException::of(userError(U"boom"));

  struct Seen {
    std::string exitCase;  // the display of what release received; empty: release did not run
    bool veryException = false;
  };
  // Runs a bracket whose use gives `used` and whose release records its exit case; gives what
  // the bracket gave (nothing: a short-circuit), what release saw, and whether boom left it.
  template <class U>
  std::pair<std::optional<int>, Seen> bracket(const U& used, bool& raised) {
    Seen seen;
    auto m = c::generalBracket(
        cs, pure<K>(1),
        [&seen, this](int, const ExitCase<int>& ec) {
          seen.exitCase = utf8(show(ec));
          seen.veryException = ec.isException() && ec.exceptionValue().pointer() == boom.pointer();
          return pure<K>(unit);
        },
        [used](int) { return used; });
    std::optional<int> out;
    raised = false;
    try {
      out = outcome(platform::fmap([](const std::pair<int, Unit>& p) { return p.first; }, m));
    } catch (...) {
      raised = SomeException::current().pointer() == boom.pointer();
      EXPECT_TRUE(raised) << "another exception left the bracket";
    }
    return {out, seen};
  }
};

}  // namespace foundry::trans_exit_case
