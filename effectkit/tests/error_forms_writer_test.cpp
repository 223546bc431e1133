/*
 * Runs the shared error program over three WriterT forms and AccumT, each over ExceptT. Writer
 * runners return a pair whose first part is compared; evalAccumT starts from an empty log.
 */
#include <gtest/gtest.h>

#include "error_forms.hpp"

using namespace error_forms;

// The program over the WriterT and AccumT forms over ExceptT.
TEST(MonadError, EveryWriterFormRunsTheSameProgram) {
  checkForms({
      {"WriterT", [] { return runBase(p::runWriterT(program<p::WriterTK<W, Base>>())).first; }},
      {"StrictWriterT",
       [] { return runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>())).first; }},
      {"CPSWriterT",
       [] { return runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>())).first; }},
      {"AccumT", [] { return runBase(p::evalAccumT(program<p::AccumTK<W, Base>>(), W{})); }},
  });
}
