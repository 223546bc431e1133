// The monad laws of every transformer over Identity.
#include "monad_laws.hpp"

namespace p = platform;
using laws::Case;
using laws::checkLaws;

TEST(MonadLaws, TransformersOverIdentity) {
  using I = p::IdentityK;
  const Case cases[] = {
      {"StateT", checkLaws<probe::StateOn<I>>},
      {"StrictStateT", checkLaws<probe::StrictStateOn<I>>},
      {"ReaderT", checkLaws<probe::ReaderOn<I>>},
      {"WriterT", checkLaws<probe::WriterOn<I>>},
      {"StrictWriterT", checkLaws<probe::StrictWriterOn<I>>},
      {"CPSWriterT", checkLaws<probe::CPSWriterOn<I>>},
      {"RWST", checkLaws<probe::RWSOn<I>>},
      {"StrictRWST", checkLaws<probe::StrictRWSOn<I>>},
      {"CPSRWST", checkLaws<probe::CPSRWSOn<I>>},
      {"ExceptT", checkLaws<probe::ExceptOn<I>>},
      {"MaybeT", checkLaws<probe::MaybeOn<I>>},
      {"IdentityT", checkLaws<probe::IdentityOn<I>>},
      {"AccumT", checkLaws<probe::AccumOn<I>>},
      {"SelectT", checkLaws<probe::SelectOn<I>>},
      {"ContT", checkLaws<probe::ContOn<I>>},
  };
  laws::runCases(cases);
}
