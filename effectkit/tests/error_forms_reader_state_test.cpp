#include <gtest/gtest.h>

#include "error_forms.hpp"

namespace foundry::error_forms_reader_state_test {

using namespace error_forms;

// The program over the reader and the two state transformers over ExceptT.
TEST(MonadError, EveryReaderOrStateFormRunsTheSameProgram) {
  checkForms({
      {"ReaderT", [] { return runBase(p::runReaderT(program<p::ReaderTK<int, Base>>(), 0)); }},
      {"StateT", [] { return runBase(p::evalStateT(program<p::StateTK<int, Base>>(), 0)); }},
      {"StrictStateT",
       [] { return runBase(p::evalStateT(program<p::StrictStateTK<int, Base>>(), 0)); }},
  });
}

}  // namespace foundry::error_forms_reader_state_test
