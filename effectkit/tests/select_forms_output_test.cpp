/*
 * Runs one shared selection program through each transformer that carries an output, stacked over
 * the select base. Every table row peels the outer layer first and then runs the base with a
 * projection that finds the chosen value inside that layer's result. The same projection is
 * applied again to the final result, so checkForms receives a bare value from every row.
 */
#include <gtest/gtest.h>

#include "select_forms.hpp"

namespace foundry::select_forms_output_test {

using namespace select_forms;

// The layers with an output over SelectT: the three WriterT, the three RWST and AccumT.
TEST(MonadSelect, EveryOutputFormChoosesInTheInnerLayer) {
  auto first = [](const auto& x) { return x.first; };
  auto tuple0 = [](const auto& x) { return std::get<0>(x); };
  checkForms({
      {"WriterT",
       [&] { return runBase(p::runWriterT(program<p::WriterTK<W, Base>>()), first).first; }},
      {"StrictWriterT",
       [&] { return runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>()), first).first; }},
      {"CPSWriterT",
       [&] { return runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>()), first).first; }},
      {"RWST",
       [&] {
         // The RWST runners give a tuple of value, state and log, so the value sits at index 0
         // both while ranking and in the final result.
         return std::get<0>(
             runBase(p::runRWST(program<p::RWSTK<int, W, int, Base>>(), 0, 0), tuple0));
       }},
      {"StrictRWST",
       [&] {
         return std::get<0>(
             runBase(p::runRWST(program<p::StrictRWSTK<int, W, int, Base>>(), 0, 0), tuple0));
       }},
      {"CPSRWST",
       [&] {
         return std::get<0>(
             runBase(p::runRWST(program<p::CPSRWSTK<int, W, int, Base>>(), 0, 0), tuple0));
       }},
      {"AccumT",
       [&] { return runBase(p::runAccumT(program<p::AccumTK<W, Base>>(), W{}), first).first; }},
  });
}

}  // namespace foundry::select_forms_output_test
