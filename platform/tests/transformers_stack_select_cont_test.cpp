// The selection and continuation transformers over one inner computation of each kind run chains
// of binds on a 256 KiB stack.
#include "transformer_chains.hpp"

namespace foundry::transformers_stack_select_cont_test {

FOUNDRY_CHAINS_OVER_KEY_INNERS(SelectTOver, SelectOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(ContTOver, ContOn)

}  // namespace foundry::transformers_stack_select_cont_test
