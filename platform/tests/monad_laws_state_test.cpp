// The monad laws of the state, reader, writer and RWS forms over a state transformer.
#include "monad_laws.hpp"

namespace foundry::monad_laws_state_test {

namespace p = platform;
using laws::Case;
using laws::checkLaws;

// Over a second inner computation, a transformer itself (so that every layer meets an inner
// computation whose steps it cannot look into at once).
TEST(MonadLaws, StateReaderWriterAndRWSFormsOverAStateTransformer) {
  using S = probe::StrictStateOn<p::IdentityK>;
  const Case cases[] = {
      {"StateT", checkLaws<probe::StateOn<S>>},
      {"StrictStateT", checkLaws<probe::StrictStateOn<S>>},
      {"ReaderT", checkLaws<probe::ReaderOn<S>>},
      {"WriterT", checkLaws<probe::WriterOn<S>>},
      {"StrictWriterT", checkLaws<probe::StrictWriterOn<S>>},
      {"CPSWriterT", checkLaws<probe::CPSWriterOn<S>>},
      {"RWST", checkLaws<probe::RWSOn<S>>},
      {"StrictRWST", checkLaws<probe::StrictRWSOn<S>>},
  };
  laws::runCases(cases);
}

}  // namespace foundry::monad_laws_state_test
