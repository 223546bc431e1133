/*
 * Runs the shared reader program in environment 3 through layers that add a state, an output or a
 * selection over ReaderT. Each layer is peeled off first and runBase then supplies the
 * environment, so only the program's own result is compared.
 */
#include <gtest/gtest.h>

#include "reader_forms.hpp"

namespace foundry::reader_forms_lifted_test {

using namespace reader_forms;

// The program over the layers with a state, an output or a selection over ReaderT.
TEST(MonadReader, EveryStateWriterOrSelectFormRunsTheSameProgram) {
  checkForms({
      {"StateT", [] { return runBase(p::evalStateT(program<p::StateTK<int, Base>>(), 0)); }},
      {"StrictStateT",
       [] { return runBase(p::evalStateT(program<p::StrictStateTK<int, Base>>(), 0)); }},
      {"WriterT", [] { return runBase(p::runWriterT(program<p::WriterTK<W, Base>>())).first; }},
      {"StrictWriterT",
       [] { return runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>())).first; }},
      {"CPSWriterT",
       [] { return runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>())).first; }},
      {"AccumT", [] { return runBase(p::evalAccumT(program<p::AccumTK<W, Base>>(), W{})); }},
      {"SelectT",
       [] {
         auto m = program<p::SelectTK<int, Base>>();
         // The program never selects, so a constant rank is enough; the ranking itself is a
         // computation in Base.
         return runBase(p::runSelectT(m, [](const Seen&) { return p::pure<Base>(0); }));
       }},
  });
}

}  // namespace foundry::reader_forms_lifted_test
