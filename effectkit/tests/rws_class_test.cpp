/*
 * Runs one small program through the combined reader, writer and state interface, over the three
 * RWST forms and over layers that pass it through. Compile-time checks fix which stacks offer the
 * combined interface and which records it bundles. The last test uses the operations exported by
 * the RWS modules themselves.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>
#include <vector>

#include "Control/Monad/RWS.hpp"
#include "Control/Monad/RWS/CPS.hpp"
#include "Control/Monad/RWS/Class.hpp"
#include "Control/Monad/RWS/Strict.hpp"

namespace foundry::rws_class_test {

using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace rw = control_monad_rws_class;

namespace {

using W = std::vector<int>;

// Reads, logs and counts through the combined interface.
template <class K>
  requires rw::IsMonadRWS<K>
p::Of<K, Int> step() {
  using Bundle = rw::MonadRWS<K>;
  static_assert(std::is_same_v<typename Bundle::state_type, Int>);
  // In environment 2 and state 40 this logs {2}, raises the state to 42 and returns that new
  // state.
  return p::bind(control_monad_reader_class::ask<K>(), [](int r) {
    return p::then(control_monad_writer_class::tell<K>(W{r}),
                   p::then(control_monad_state_class::modify<K>([r](Int s) { return s + r; }),
                           control_monad_state_class::get<K>()));
  });
}

// Starts each run in environment 2 and state 40; the result is a tuple of value, state and log.
template <class M>
auto runRws(const M& m) {
  return p::runIdentity(p::runRWST(m, 2, 40));
}

}  // namespace

TEST(MonadRWS, EveryFormBundlesReaderWriterAndState) {
  using L = p::RWSTK<int, W, Int, IdentityK>;
  using S = p::StrictRWSTK<int, W, Int, IdentityK>;
  using C = p::CPSRWSTK<int, W, Int, IdentityK>;
  const auto expected = std::make_tuple(Int{42}, Int{42}, W{2});
  EXPECT_EQ(runRws(step<L>()), expected);
  EXPECT_EQ(runRws(step<S>()), expected);
  EXPECT_EQ(runRws(step<C>()), expected);
  // Peeling ExceptT first leaves an RWST computation whose value is an Either, so state and log
  // stay outside it.
  auto viaExcept = runRws(p::runExceptT(step<p::ExceptTK<String, C>>()));
  EXPECT_EQ(std::get<0>(viaExcept).fromRight(), 42);
  EXPECT_EQ(std::get<2>(viaExcept), W{2});
  EXPECT_EQ(std::get<0>(runRws(p::runIdentityT(step<p::IdentityTK<L>>()))), 42);
  EXPECT_EQ(*std::get<0>(runRws(p::runMaybeT(step<p::MaybeTK<S>>()))), 42);
}

TEST(MonadRWS, PassedThroughRecordsAreThoseOfTheOuterLayer) {
  using C = p::CPSRWSTK<int, W, Int, IdentityK>;
  using E = p::ExceptTK<String, C>;
  // The bundle for E must hold the records of E itself, not those of the C beneath it.
  static_assert(
      std::is_same_v<rw::MonadRWS<E>::writer, control_monad_writer_class::MonadWriter<E>>);
  static_assert(
      std::is_same_v<rw::MonadRWS<E>::reader, control_monad_reader_class::MonadReader<E>>);
  static_assert(std::is_same_v<rw::MonadRWS<E>::state, control_monad_state_class::MonadState<E>>);
  // Unlike ExceptT, an extra StateT or ReaderT layer over C does not offer the combined interface.
  static_assert(!rw::IsMonadRWS<p::StateTK<Int, C>>);
  static_assert(!rw::IsMonadRWS<p::ReaderTK<int, C>>);
  // The writer of ExceptT over the continuation-passing RWST keeps the log written before a failure.
  auto failing = p::then(control_monad_writer_class::tell<E>(W{1}), E::throwE<Unit>(String(U"e")));
  // The failure is only a Left value to C, which holds the log, so {1} survives although listen
  // yields no result.
  auto listened = runRws(p::runExceptT(control_monad_writer_class::listen(failing)));
  EXPECT_TRUE(std::get<0>(listened).isLeft());
  EXPECT_EQ(std::get<2>(listened), W{1});
}

TEST(RWSModules, ReExportTheirForm) {
  namespace lazy = control_monad_rws;
  namespace cps = control_monad_rws_cps;
  using L = p::RWSTK<int, String, int, IdentityK>;
  using C = p::CPSRWSTK<int, String, int, IdentityK>;
  // The log is a String here; the state 5 is read unchanged, so it appears as both value and
  // state.
  EXPECT_EQ(p::runIdentity(p::runRWST(p::then(lazy::tell<L>(U"x"), lazy::get<L>()), 0, 5)),
            std::make_tuple(5, 5, String(U"x")));
  // evalRWST drops the final state, leaving a pair; environment 1 gives 1 + 1 = 2.
  EXPECT_EQ(p::runIdentity(p::evalRWST(
                p::then(cps::tell<C>(U"x"), cps::asks<C>([](int e) { return e + 1; })), 1, 5)),
            std::make_pair(2, String(U"x")));
}

}  // namespace foundry::rws_class_test
