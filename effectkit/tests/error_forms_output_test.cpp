#include <gtest/gtest.h>

#include "error_forms.hpp"

namespace foundry::error_forms_output_test {

using namespace error_forms;

// The program over the lazy and strict WriterT over ExceptT.
TEST(MonadError, EveryWriterFormRunsTheSameProgram) {
  checkForms({
      {"WriterT", [] { return runBase(p::runWriterT(program<p::WriterTK<W, Base>>())).first; }},
      {"StrictWriterT",
       [] { return runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>())).first; }},
  });
}

// The program over the continuation-passing WriterT and AccumT over ExceptT.
TEST(MonadError, EveryCPSWriterOrAccumFormRunsTheSameProgram) {
  checkForms({
      {"CPSWriterT",
       [] { return runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>())).first; }},
      {"AccumT", [] { return runBase(p::evalAccumT(program<p::AccumTK<W, Base>>(), W{})); }},
  });
}

}  // namespace foundry::error_forms_output_test
