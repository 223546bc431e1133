#include <gtest/gtest.h>

#include "reader_forms.hpp"

using namespace reader_forms;

// The program over the forms that own the environment (the function, ReaderT, the three RWST) and
// the layers that continue or fail over ReaderT.
TEST(MonadReader, EveryFormRunsTheSameProgram) {
  checkForms({
      {"function", [] { return program<p::FunctionK<Int>>()(3); }},
      {"ReaderT", [] { return runBase(program<Base>()); }},
      {"RWST",
       [] {
         return std::get<0>(
             p::runIdentity(p::runRWST(program<p::RWSTK<Int, W, int, IdentityK>>(), 3, 0)));
       }},
      {"StrictRWST",
       [] {
         return std::get<0>(
             p::runIdentity(p::runRWST(program<p::StrictRWSTK<Int, W, int, IdentityK>>(), 3, 0)));
       }},
      {"CPSRWST",
       [] {
         return std::get<0>(
             p::runIdentity(p::runRWST(program<p::CPSRWSTK<Int, W, int, IdentityK>>(), 3, 0)));
       }},
      {"ContT", [] { return runBase(p::evalContT(program<p::ContTK<Seen, Base>>())); }},
      {"ExceptT",
       [] { return runBase(p::runExceptT(program<p::ExceptTK<String, Base>>())).fromRight(); }},
      {"IdentityT", [] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>())); }},
      {"MaybeT", [] { return *runBase(p::runMaybeT(program<p::MaybeTK<Base>>())); }},
  });
}
