/*
 * Runs the shared error program over the three RWST forms with ExceptT beneath, in environment 0
 * and state 0. The runners give result, state and log together, and only the result is compared.
 */
#include <gtest/gtest.h>

#include "error_forms.hpp"

namespace foundry::error_forms_rws_test {

using namespace error_forms;

// The program over the three RWST forms over ExceptT.
TEST(MonadError, EveryRWSFormRunsTheSameProgram) {
  checkForms({
      {"RWST",
       [] {
         return std::get<0>(runBase(p::runRWST(program<p::RWSTK<int, W, int, Base>>(), 0, 0)));
       }},
      {"StrictRWST",
       [] {
         return std::get<0>(
             runBase(p::runRWST(program<p::StrictRWSTK<int, W, int, Base>>(), 0, 0)));
       }},
      {"CPSRWST",
       [] {
         return std::get<0>(runBase(p::runRWST(program<p::CPSRWSTK<int, W, int, Base>>(), 0, 0)));
       }},
  });
}

}  // namespace foundry::error_forms_rws_test
