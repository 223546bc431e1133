// StateT over every inner computation runs chains of 10^6 binds on a 256 KiB stack.
#include "transformer_chains.hpp"

namespace foundry::transformers_stack_test {

FOUNDRY_CHAINS_OVER_EVERY_INNER(StateTOver, StateOn)

}  // namespace foundry::transformers_stack_test
