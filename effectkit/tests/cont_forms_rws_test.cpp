/*
 * Runs the shared continuation program through the RWST layers over ContT, each from environment 0
 * and state 0, and compares the value that reaches the final continuation.
 */
#include <gtest/gtest.h>

#include "cont_forms.hpp"

namespace foundry::cont_forms_rws_test {

using namespace cont_forms;

// The program over the three RWST forms over ContT.
TEST(MonadCont, EveryRWSFormRunsTheSameProgram) {
  // The final continuation receives the whole result tuple, so the state and log are dropped here.
  auto tuple0 = [](const auto& v) { return std::get<0>(v); };
  checkForms({
      {"RWST",
       [&] { return seenOf(p::runRWST(program<p::RWSTK<int, W, int, Base>>(), 0, 0), tuple0); }},
      {"StrictRWST",
       [&] {
         return seenOf(p::runRWST(program<p::StrictRWSTK<int, W, int, Base>>(), 0, 0), tuple0);
       }},
      {"CPSRWST",
       [&] { return seenOf(p::runRWST(program<p::CPSRWSTK<int, W, int, Base>>(), 0, 0), tuple0); }},
  });
}

}  // namespace foundry::cont_forms_rws_test
