// Catches, masks and brackets nested a million deep in both forms of StateT, WriterT and RWST
// over IO (trans_nesting.hpp).
#include "trans_nesting.hpp"

namespace foundry::trans_nesting {

using StateForms = ::testing::Types<StateTK<int, IOK>, StrictStateTK<int, IOK>,
                                    WriterTK<String, IOK>, StrictWriterTK<String, IOK>,
                                    RWSTK<int, String, int, IOK>, StrictRWSTK<int, String, int, IOK>>;
INSTANTIATE_TYPED_TEST_SUITE_P(StateForms, Nesting, StateForms);

}  // namespace foundry::trans_nesting
