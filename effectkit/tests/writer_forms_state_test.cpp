#include <gtest/gtest.h>

#include "writer_forms.hpp"

namespace foundry::writer_forms_state_test {

using namespace writer_forms;

// The program over the two StateT and AccumT over a WriterT, which pass its log through.
TEST(MonadWriter, EveryStateOrAccumFormRunsTheSameProgram) {
  checkForms({
      {"StateT", [] { return runBase(p::evalStateT(program<p::StateTK<int, Base>>(), 0)); }},
      {"StrictStateT",
       [] { return runBase(p::evalStateT(program<p::StrictStateTK<int, Base>>(), 0)); }},
      {"AccumT", [] { return runBase(p::evalAccumT(program<p::AccumTK<String, Base>>(), U"")); }},
  });
}

}  // namespace foundry::writer_forms_state_test
