// The monad laws of the CPS RWST form and the wrapping and continuation transformers over
// Identity.
#include "monad_laws.hpp"

namespace foundry::monad_laws_wrappers_identity_test {

namespace p = platform;
using laws::Case;
using laws::checkLaws;

TEST(MonadLaws, OtherTransformersOverIdentity) {
  using I = p::IdentityK;
  const Case cases[] = {
      {"CPSRWST", checkLaws<probe::CPSRWSOn<I>>}, {"ExceptT", checkLaws<probe::ExceptOn<I>>},
      {"MaybeT", checkLaws<probe::MaybeOn<I>>},   {"IdentityT", checkLaws<probe::IdentityOn<I>>},
      {"AccumT", checkLaws<probe::AccumOn<I>>},   {"SelectT", checkLaws<probe::SelectOn<I>>},
      {"ContT", checkLaws<probe::ContOn<I>>},
  };
  laws::runCases(cases);
}

}  // namespace foundry::monad_laws_wrappers_identity_test
