/*
 * Runs the shared accumulation program through layers that return a state or an output beside the
 * value, each stacked on AccumT. The outer layer is run first, then runBase supplies the starting
 * total "t".
 */
#include <gtest/gtest.h>

#include "accum_forms.hpp"

using namespace accum_forms;

// The program over the layers with a state or an output: the two StateT, the three RWST and the
// three WriterT.
TEST(MonadAccum, EveryStateOrOutputFormRunsTheSameProgram) {
  // The outer layer's state or log is dropped: ((value, 0), "xyz") becomes (value, "xyz"), the
  // shape checkForms compares.
  auto firstOf = [](auto r) { return std::make_pair(r.first.first, r.second); };
  // An RWST run gives a tuple instead of a pair, with the value at index 0.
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
