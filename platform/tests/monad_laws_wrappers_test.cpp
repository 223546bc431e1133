// The monad laws of the CPS RWST form and the wrapping and continuation transformers over a
// state transformer.
#include "monad_laws.hpp"

namespace p = platform;
using laws::Case;
using laws::checkLaws;

TEST(MonadLaws, OtherTransformersOverAStateTransformer) {
  using S = probe::StrictStateOn<p::IdentityK>;
  const Case cases[] = {
      {"CPSRWST", checkLaws<probe::CPSRWSOn<S>>}, {"ExceptT", checkLaws<probe::ExceptOn<S>>},
      {"MaybeT", checkLaws<probe::MaybeOn<S>>},   {"IdentityT", checkLaws<probe::IdentityOn<S>>},
      {"AccumT", checkLaws<probe::AccumOn<S>>},   {"SelectT", checkLaws<probe::SelectOn<S>>},
      {"ContT", checkLaws<probe::ContOn<S>>},
  };
  laws::runCases(cases);
}
