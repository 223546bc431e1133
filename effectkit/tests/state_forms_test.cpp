/*
 * Runs the shared state program through the forms that hold the state themselves and through
 * layers stacked over a strict StateT. Each row reduces its result to a pair of value and final
 * state for checkForms. All of them must start from state 1, which runBase supplies itself and the
 * other rows pass explicitly.
 */
#include <gtest/gtest.h>

#include "state_forms.hpp"

namespace foundry::state_forms_test {

using namespace state_forms;

// The program over the forms that own the state (the two StateT, the three RWST) and the layers
// that continue or fail over a strict StateT.
TEST(MonadState, EveryFormRunsTheSameProgram) {
  // From state 1, put makes it 2, modify 4 and modifyPrime 7; state then returns 70 and leaves 8,
  // and gets adds the two to give 78.
  checkForms({
      {"StateT",
       [] { return p::runIdentity(p::runStateT(program<p::StateTK<Int, IdentityK>>(), 1)); }},
      {"StrictStateT", [] { return runBase(program<Base>()); }},
      {"RWST",
       [] {
         // The arguments are the environment 0 and the state 1; the log in the tuple's third place
         // is left out of the comparison.
         auto t = p::runIdentity(p::runRWST(program<p::RWSTK<int, W, Int, IdentityK>>(), 0, 1));
         return std::make_pair(std::get<0>(t), std::get<1>(t));
       }},
      {"StrictRWST",
       [] {
         auto t =
             p::runIdentity(p::runRWST(program<p::StrictRWSTK<int, W, Int, IdentityK>>(), 0, 1));
         return std::make_pair(std::get<0>(t), std::get<1>(t));
       }},
      {"CPSRWST",
       [] {
         auto t = p::runIdentity(p::runRWST(program<p::CPSRWSTK<int, W, Int, IdentityK>>(), 0, 1));
         return std::make_pair(std::get<0>(t), std::get<1>(t));
       }},
      {"ContT",
       [] {
         using K = p::ContTK<Int, Base>;
         return runBase(p::evalContT(program<K>()));
       }},
      {"ExceptT",
       [] {
         // The Either sits inside the pair, beside the state, so only the first half is unwrapped;
         // fromRight relies on the program not throwing.
         auto r = runBase(p::runExceptT(program<p::ExceptTK<String, Base>>()));
         return std::make_pair(r.first.fromRight(), r.second);
       }},
      {"IdentityT", [] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>())); }},
      {"MaybeT",
       [] {
         auto r = runBase(p::runMaybeT(program<p::MaybeTK<Base>>()));
         return std::make_pair(*r.first, r.second);
       }},
  });
}

}  // namespace foundry::state_forms_test
