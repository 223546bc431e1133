// The wrapping transformers over one inner computation of each kind run chains of binds on a
// 256 KiB stack.
#include "transformer_chains.hpp"

namespace foundry::transformers_stack_wrappers_test {

FOUNDRY_CHAINS_OVER_KEY_INNERS(ExceptTOver, ExceptOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(MaybeTOver, MaybeOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(IdentityTOver, IdentityOn)

}  // namespace foundry::transformers_stack_wrappers_test
