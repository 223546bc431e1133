/*
 * Runs the shared writer program through the forms that hold the log themselves, with no writer
 * layer beneath them. Each row brings its result into the order value, then log, which checkForms
 * expects.
 */
#include <gtest/gtest.h>

#include "writer_forms.hpp"

namespace foundry::writer_forms_test {

using namespace writer_forms;

// The program over the forms that own the log: the pair, the three WriterT and the three RWST.
TEST(MonadWriter, EveryFormRunsTheSameProgram) {
  // Environment and state are both 0 and the resulting state is ignored; the log is the third
  // element of the tuple.
  auto rws = [](const auto& m) {
    auto t = p::runIdentity(p::runRWST(m, 0, 0));
    return std::make_pair(std::get<0>(t), std::get<2>(t));
  };
  checkForms({
      {"pair",
       [] {
         // The pair monad stores the log first, so the halves are swapped.
         auto r = program<p::PairK<W>>();
         return std::make_pair(r.second, r.first);
       }},
      {"WriterT", [] { return runBase(program<Base>()); }},
      {"StrictWriterT",
       [] { return p::runIdentity(p::runWriterT(program<p::StrictWriterTK<W, IdentityK>>())); }},
      {"CPSWriterT",
       [] { return p::runIdentity(p::runWriterT(program<p::CPSWriterTK<W, IdentityK>>())); }},
      {"RWST", [&] { return rws(program<p::RWSTK<int, W, int, IdentityK>>()); }},
      {"StrictRWST", [&] { return rws(program<p::StrictRWSTK<int, W, int, IdentityK>>()); }},
      {"CPSRWST", [&] { return rws(program<p::CPSRWSTK<int, W, int, IdentityK>>()); }},
  });
}

}  // namespace foundry::writer_forms_test
