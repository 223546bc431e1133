/*
 * Runs the shared accumulation program on AccumT itself and through layers above it, unwrapping
 * each outer layer before runBase supplies the total "t".
 */
#include <gtest/gtest.h>

#include "accum_forms.hpp"

namespace foundry::accum_forms_test {

using namespace accum_forms;

// The program over AccumT itself, its lifting form and the layers that keep no state or output.
TEST(MonadAccum, EveryFormRunsTheSameProgram) {
  // Only the LiftingAccum case needs this, as its StateT run pairs the value with a state.
  auto firstOf = [](auto r) { return std::make_pair(r.first.first, r.second); };
  checkForms({
      {"AccumT", [] { return runBase(program<Base>()); }},
      {"LiftingAccum",
       [&] {
         // The wrapper's run member is the StateT computation underneath, which is then run from
         // state 0.
         return firstOf(
             runBase(p::runStateT(program<a::LiftingAccumK<p::StateTT<int>, Base>>().run, 0)));
       }},
      {"MaybeT",
       [] {
         // Reading the Maybe relies on the program having no failing step.
         auto r = runBase(p::runMaybeT(program<p::MaybeTK<Base>>()));
         return std::make_pair(*r.first, r.second);
       }},
      {"ContT", [] { return runBase(p::evalContT(program<p::ContTK<Seen, Base>>())); }},
      {"ExceptT",
       [] {
         auto r = runBase(p::runExceptT(program<p::ExceptTK<String, Base>>()));
         return std::make_pair(r.first.fromRight(), r.second);
       }},
      {"IdentityT", [] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>())); }},
      {"ReaderT", [] { return runBase(p::runReaderT(program<p::ReaderTK<int, Base>>(), 0)); }},
      {"SelectT",
       [] {
         // The ranking function gives 0 for every result and adds nothing, so the total stays
         // "xyz".
         return runBase(p::runSelectT(program<p::SelectTK<int, Base>>(),
                                      [](const Seen&) { return p::pure<Base>(0); }));
       }},
  });
}

}  // namespace foundry::accum_forms_test
