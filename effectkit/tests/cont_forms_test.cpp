/*
 * Runs the shared continuation program on ContT itself and through layers above it. Each outer
 * layer is unwrapped to a ContT computation, and seenOf runs that with a continuation that stores
 * the projected value.
 */
#include <gtest/gtest.h>

#include "cont_forms.hpp"

namespace foundry::cont_forms_test {

using namespace cont_forms;

// The program over ContT itself and the forms that add no output: ExceptT, IdentityT, MaybeT,
// ReaderT and the two StateT.
TEST(MonadCont, EveryFormRunsTheSameProgram) {
  // For forms whose run hands over the bare value.
  auto same = [](const Seen& s) { return s; };
  // A StateT run hands over (value, state), and the state is not compared.
  auto first = [](const auto& v) { return v.first; };
  checkForms({
      {"ContT", [&] { return seenOf(program<Base>(), same); }},
      {"ExceptT",
       [] {
         // The program throws nothing, so the result is a Right.
         return seenOf(p::runExceptT(program<p::ExceptTK<String, Base>>()),
                       [](const auto& v) { return v.fromRight(); });
       }},
      {"IdentityT", [&] { return seenOf(p::runIdentityT(program<p::IdentityTK<Base>>()), same); }},
      {"MaybeT",
       [] {
         // No step fails, so the Maybe holds a value to read.
         return seenOf(p::runMaybeT(program<p::MaybeTK<Base>>()), [](const auto& v) { return *v; });
       }},
      {"ReaderT",
       [&] { return seenOf(p::runReaderT(program<p::ReaderTK<int, Base>>(), 0), same); }},
      {"StateT", [&] { return seenOf(p::runStateT(program<p::StateTK<int, Base>>(), 0), first); }},
      {"StrictStateT",
       [&] { return seenOf(p::runStateT(program<p::StrictStateTK<int, Base>>(), 0), first); }},
  });
}

}  // namespace foundry::cont_forms_test
