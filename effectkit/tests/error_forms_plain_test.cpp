#include <gtest/gtest.h>

#include "error_forms.hpp"

namespace foundry::error_forms_plain_test {

using namespace error_forms;

// The program over Either, ExceptT and the wrapper transformers over it.
TEST(MonadError, EveryPlainFormRunsTheSameProgram) {
  checkForms({
      {"Either", [] { return program<p::EitherK<String>>().fromRight(); }},
      {"ExceptT", [] { return runBase(program<Base>()); }},
      {"IdentityT", [] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>())); }},
      {"MaybeT", [] { return *runBase(p::runMaybeT(program<p::MaybeTK<Base>>())); }},
  });
}

}  // namespace foundry::error_forms_plain_test
