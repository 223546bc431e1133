/*
 * Checks AccumT's own operations, what outer layers leave in the accumulation, and the operations
 * an instance gets when it defines only some of them. The tags OnlyAccumK and OnlyLookAddK name
 * the same computation type as Base but select different MonadAccum instances, so the shared
 * program and runBase work on both. Their specializations stand between two openings of
 * accum_test, ahead of the tests that use them.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <platform/control/io.hpp>

#include "accum_forms.hpp"

namespace foundry {
namespace accum_test {

// The forms tables are in accum_forms_test.cpp and at the end of this file.
using namespace accum_forms;

// In each result the second part is only the amount added, not the new total: with {1, 2} to
// start, adding {3} gives {3} rather than {1, 2, 3}.
TEST(MonadAccum, OwnOperationsOverIdentity) {
  using L = std::vector<int>;
  using K = p::AccumTK<L, IdentityK>;
  // Reading the total adds the empty list.
  EXPECT_EQ(p::runIdentity(p::runAccumT(a::look<K>(), L{1, 2})), std::make_pair(L{1, 2}, L{}));
  EXPECT_EQ(p::runIdentity(p::runAccumT(a::add<K>(L{3}), L{1, 2})), std::make_pair(p::unit, L{3}));
  auto counted = a::accum<K>([](const L& t) { return std::make_pair(t.size(), L{9}); });
  // The function sees the total before its own addition, so the size is 2 although {9} is added.
  EXPECT_EQ(p::runIdentity(p::runAccumT(counted, L{1, 2})), std::make_pair(std::size_t{2}, L{9}));
}

TEST(MonadAccum, OuterLayersKeepTheAccumulationInside) {
  // Through MaybeT: what was added before a failure stays.
  using M = p::MaybeTK<Base>;
  // The addition runs in the AccumT below MaybeT, so the later failure turns the value into
  // Nothing but cannot take "x" back.
  auto failed = p::then(a::add<M>(U"x"), M::nothing<Unit>());
  EXPECT_EQ(runBase(p::runMaybeT(failed)), std::make_pair(platform::Maybe<Unit>(), String(U"x")));
  // Through lazy WriterT: the writer's own log gets the empty log.
  using Wt = p::WriterTK<W, Base>;
  // The result nests as ((unit, writer log), added text), which keeps the two outputs apart.
  EXPECT_EQ(runBase(p::runWriterT(a::add<Wt>(U"x"))),
            std::make_pair(std::make_pair(p::unit, W{}), String(U"x")));
  // AccumT over anything but Identity owns no MonadAccum, nor does one AccumT lift through another.
  static_assert(!a::IsMonadAccum<p::AccumTK<String, p::IOK>>);
  static_assert(!a::IsMonadAccum<p::AccumTK<String, Base>>);
}

namespace {
// Tag whose instance below defines accum alone, leaving look, add and looks to the defaults.
struct OnlyAccumK {
  template <class A>
  using of = p::AccumT<String, IdentityK, A>;
};
// Tag whose instance below defines look and add alone, leaving accum and looks to the defaults.
struct OnlyLookAddK {
  template <class A>
  using of = p::AccumT<String, IdentityK, A>;
};
}  // namespace

}  // namespace accum_test

// A specialization has to be declared in a namespace that encloses its template, hence the closing
// of accum_test above. Inheriting Base's instances works because both tags map a result type to
// the same AccumT as Base.
template <>
struct platform::Functor<accum_test::OnlyAccumK> : platform::Functor<accum_forms::Base> {};
template <>
struct platform::Applicative<accum_test::OnlyAccumK> : platform::Applicative<accum_forms::Base> {};
template <>
struct platform::Monad<accum_test::OnlyAccumK> : platform::Monad<accum_forms::Base> {};
template <>
struct platform::Functor<accum_test::OnlyLookAddK> : platform::Functor<accum_forms::Base> {};
template <>
struct platform::Applicative<accum_test::OnlyLookAddK> : platform::Applicative<accum_forms::Base> {
};
template <>
struct platform::Monad<accum_test::OnlyLookAddK> : platform::Monad<accum_forms::Base> {};
// Defines no look or add on purpose: adding them here would stop the test below from exercising
// the defaults.
template <>
struct control_monad_accum::MonadAccum<accum_test::OnlyAccumK> {
  using accum_type = platform::String;
  template <class F>
  static auto accum(F f) {
    return accum_forms::Base::accum(std::move(f));
  }
};
// The counterpart with accum left out, so that a call to it has to be built from look and add.
template <>
struct control_monad_accum::MonadAccum<accum_test::OnlyLookAddK> {
  using accum_type = platform::String;
  static auto look() { return accum_forms::Base::look(); }
  static auto add(const platform::String& x) { return accum_forms::Base::add(x); }
};

namespace accum_test {

TEST(MonadAccum, DefaultsAreDefinedThroughEachOther) {
  // Both instances must give the full program's result, value ("t", 3, 4) and added text "xyz",
  // whichever half they define.
  EXPECT_EQ(runBase(program<OnlyAccumK>()), std::make_pair(expected, String(U"xyz")));
  EXPECT_EQ(runBase(program<OnlyLookAddK>()), std::make_pair(expected, String(U"xyz")));
  // A look made from accum has to return the total "t" and add an empty text.
  EXPECT_EQ(runBase(a::look<OnlyAccumK>()), std::make_pair(String(U"t"), String()));
  // Counts calls of the function given to accum; the lambda holds it by reference, so it must
  // outlive the run below.
  int applied = 0;
  auto once = a::accum<OnlyLookAddK>([&applied](const String& t) {
    ++applied;
    return std::make_pair(t.size(), String(U"!"));
  });
  // The starting total "t" has size 1, which becomes the value, while "!" is the amount added.
  EXPECT_EQ(runBase(once), std::make_pair(std::size_t{1}, String(U"!")));
  // One run must call the function once: a default that called it separately for the value and for
  // the amount would count 2 here.
  EXPECT_EQ(applied, 1);
}

// The program over the layers with a state or an output: the two StateT, the three RWST and the
// three WriterT.
TEST(MonadAccum, EveryStateOrOutputFormRunsTheSameProgram) {
  // StateT and WriterT runs nest as ((value, state or log), added text); the middle part is
  // dropped before comparing.
  auto firstOf = [](auto r) { return std::make_pair(r.first.first, r.second); };
  // For the RWST runs the value is the first element of a tuple that also holds state and log.
  auto tuple0 = [](auto r) { return std::make_pair(std::get<0>(r.first), r.second); };
  checkForms({
      {"StateT",
       [&] { return firstOf(runBase(p::runStateT(program<p::StateTK<int, Base>>(), 0))); }},
      {"StrictStateT",
       [&] { return firstOf(runBase(p::runStateT(program<p::StrictStateTK<int, Base>>(), 0))); }},
      {"RWST",
       [&] { return tuple0(runBase(p::runRWST(program<p::RWSTK<int, W, int, Base>>(), 0, 0))); }},
      {"StrictRWST",
       [&] {
         return tuple0(runBase(p::runRWST(program<p::StrictRWSTK<int, W, int, Base>>(), 0, 0)));
       }},
      {"CPSRWST",
       [&] {
         return tuple0(runBase(p::runRWST(program<p::CPSRWSTK<int, W, int, Base>>(), 0, 0)));
       }},
      {"WriterT", [&] { return firstOf(runBase(p::runWriterT(program<p::WriterTK<W, Base>>()))); }},
      {"StrictWriterT",
       [&] { return firstOf(runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>()))); }},
      {"CPSWriterT",
       [&] { return firstOf(runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>()))); }},
  });
}

}  // namespace accum_test
}  // namespace foundry
