// The monad laws of the state, reader, writer and RWS forms over Identity.
#include "monad_laws.hpp"

namespace foundry::monad_laws_identity_test {

namespace p = platform;
using laws::Case;
using laws::checkLaws;

TEST(MonadLaws, StateReaderWriterAndRWSFormsOverIdentity) {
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
  };
  laws::runCases(cases);
}

}  // namespace foundry::monad_laws_identity_test
