// The RWS forms and AccumT over one inner computation of each kind run chains of binds on a
// 256 KiB stack.
#include "transformer_chains.hpp"

namespace foundry::transformers_stack_rws_test {

FOUNDRY_CHAINS_OVER_KEY_INNERS(RWSTOver, RWSOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(StrictRWSTOver, StrictRWSOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(CPSRWSTOver, CPSRWSOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(AccumTOver, AccumOn)

}  // namespace foundry::transformers_stack_rws_test
