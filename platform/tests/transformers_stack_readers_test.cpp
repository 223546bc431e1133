// The strict state, reader and writer forms over one inner computation of each kind run chains
// of binds on a 256 KiB stack.
#include "transformer_chains.hpp"

namespace foundry::transformers_stack_readers_test {

FOUNDRY_CHAINS_OVER_KEY_INNERS(StrictStateTOver, StrictStateOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(ReaderTOver, ReaderOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(WriterTOver, WriterOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(StrictWriterTOver, StrictWriterOn)
FOUNDRY_CHAINS_OVER_KEY_INNERS(CPSWriterTOver, CPSWriterOn)

}  // namespace foundry::transformers_stack_readers_test
