/*
 * Runs the shared state program through layers that hold no state of their own and pass its
 * operations down to a strict StateT. The base run pairs each layer's result with the final state,
 * so the rows differ only in how they strip the layer's extra output before checkForms compares
 * value and state.
 */
#include <gtest/gtest.h>

#include "state_forms.hpp"

using namespace state_forms;

// The program over the layers with an environment, an output or a selection over a strict
// StateT.
TEST(MonadState, EveryReaderWriterOrSelectFormRunsTheSameProgram) {
  checkForms({
      {"ReaderT",
       [] { return runBase(p::runReaderT(program<p::ReaderTK<String, Base>>(), U"env")); }},
      {"WriterT",
       [] {
         // The result nests as ((value, log), state), so first.first drops the log and second is
         // the state.
         auto r = runBase(p::runWriterT(program<p::WriterTK<W, Base>>()));
         return std::make_pair(r.first.first, r.second);
       }},
      {"StrictWriterT",
       [] {
         auto r = runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>()));
         return std::make_pair(r.first.first, r.second);
       }},
      {"CPSWriterT",
       [] {
         auto r = runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>()));
         return std::make_pair(r.first.first, r.second);
       }},
      {"AccumT",
       [] {
         auto r = runBase(p::runAccumT(program<p::AccumTK<W, Base>>(), W{}));
         return std::make_pair(r.first.first, r.second);
       }},
      {"SelectT",
       [] {
         auto m = program<p::SelectTK<int, Base>>();
         // The closing function answers 0 without changing the state, so running it cannot disturb
         // the final state being checked.
         return runBase(p::runSelectT(m, [](Int) { return s::gets<Base>([](Int) { return 0; }); }));
       }},
  });
}
