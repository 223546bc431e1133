#include <gtest/gtest.h>

#include "writer_forms.hpp"

using namespace writer_forms;

// The program over the layers without a state that pass the log of a WriterT below them through.
TEST(MonadWriter, EveryLiftedFormRunsTheSameProgram) {
  checkForms({
      {"ExceptT",
       [] {
         auto r = runBase(p::runExceptT(program<p::ExceptTK<String, Base>>()));
         return std::make_pair(r.first.fromRight(), r.second);
       }},
      {"IdentityT", [] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>())); }},
      {"MaybeT",
       [] {
         auto r = runBase(p::runMaybeT(program<p::MaybeTK<Base>>()));
         return std::make_pair(*r.first, r.second);
       }},
      {"ReaderT", [] { return runBase(p::runReaderT(program<p::ReaderTK<int, Base>>(), 0)); }},
  });
}
