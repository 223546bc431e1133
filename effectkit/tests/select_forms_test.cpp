/*
 * Runs the shared selection program directly on the select base, through its lifting wrapper and
 * through layers that carry no output. Each row unwraps its layer, tells runBase how to read the
 * number to rank from the layer's result, and returns the bare choice to checkForms.
 */
#include <gtest/gtest.h>

#include "select_forms.hpp"

using namespace select_forms;

// SelectT itself, its lifting form, and the layers without an output over SelectT.
TEST(MonadSelect, EveryFormChoosesInTheInnerLayer) {
  auto same = [](int x) { return x; };
  auto first = [](const auto& x) { return x.first; };
  checkForms({
      {"SelectT", [&] { return runBase(program<Base>(), same); }},
      {"LiftingSelect",
       [&] {
         // The lifting form wraps the StateT computation, so it is taken out through run before
         // runStateT can accept it.
         return runBase(p::runStateT(program<s::LiftingSelectK<p::StateTT<int>, Base>>().run, 0),
                        first)
             .first;
       }},
      {"MaybeT",
       [&] {
         // Both the ranking function and the outer dereference rely on the program never yielding
         // an empty Maybe.
         return *runBase(p::runMaybeT(program<p::MaybeTK<Base>>()),
                         [](const p::Maybe<int>& x) { return *x; });
       }},
      {"ContT", [&] { return runBase(p::evalContT(program<p::ContTK<int, Base>>()), same); }},
      {"ExceptT",
       [&] {
         return runBase(p::runExceptT(program<p::ExceptTK<String, Base>>()),
                        [](const auto& x) { return x.fromRight(); })
             .fromRight();
       }},
      {"IdentityT", [&] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>()), same); }},
      {"ReaderT",
       [&] { return runBase(p::runReaderT(program<p::ReaderTK<int, Base>>(), 0), same); }},
      {"StateT",
       [&] { return runBase(p::runStateT(program<p::StateTK<int, Base>>(), 7), first).first; }},
      {"StrictStateT",
       [&] {
         return runBase(p::runStateT(program<p::StrictStateTK<int, Base>>(), 7), first).first;
       }},
  });
}
