#include <gtest/gtest.h>

#include "cont_forms.hpp"

namespace foundry::cont_forms_output_test {

using namespace cont_forms;

// The program over the forms with an output alone over ContT: the three WriterT and AccumT.
TEST(MonadCont, EveryOutputFormRunsTheSameProgram) {
  auto first = [](const auto& v) { return v.first; };
  checkForms({
      {"WriterT", [&] { return seenOf(p::runWriterT(program<p::WriterTK<W, Base>>()), first); }},
      {"StrictWriterT",
       [&] { return seenOf(p::runWriterT(program<p::StrictWriterTK<W, Base>>()), first); }},
      {"CPSWriterT",
       [&] { return seenOf(p::runWriterT(program<p::CPSWriterTK<W, Base>>()), first); }},
      {"AccumT", [&] { return seenOf(p::runAccumT(program<p::AccumTK<W, Base>>(), W{}), first); }},
  });
}

}  // namespace foundry::cont_forms_output_test
