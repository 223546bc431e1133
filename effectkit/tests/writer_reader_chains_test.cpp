// Chains of `tell` and `ask` steps over every stack of the writer and reader form tables run in
// constant stack.
#include "Control/Monad/Reader/Class.hpp"
#include "Control/Monad/Writer/Class.hpp"
#include "interface_chains.hpp"

namespace foundry::writer_reader_chains_test {

namespace p = platform;
using chains::with;
using p::Int;
using namespace probe;
using I = p::IdentityK;

namespace {

// One chain step for a writer stack: it tells a default-constructed log, so the step exercises
// tell without adding entries of its own, and returns its input plus one. Steps chained from 0
// therefore end at the number of steps run.
template <class K>
struct Tell {
  p::Of<K, Int> operator()(Int x) const {
    return p::then(control_monad_writer_class::tell<K>(Log{}), p::pure<K>(x + 1));
  }
};
// One chain step for a reader stack. Adding and subtracting r makes the result depend on the value
// asked for in form only, so it is x + 1 under whatever environment the stack is run with.
template <class K>
struct Ask {
  p::Of<K, Int> operator()(Int x) const {
    return p::bind(control_monad_reader_class::ask<K>(),
                   [x](Int r) { return p::pure<K>(x + 1 + r - r); });
  }
};

}  // namespace

TEST(InterfaceChains, TellOverEveryWriterForm) {
  // Tell is passed as a template and instantiated for each stack, so one step definition serves
  // forms that hold the log and layers that lift it.
  chains::runAll({
      {"WriterT", with<Tell, WriterOn<I>>},
      {"StrictWriterT", with<Tell, StrictWriterOn<I>>},
      {"CPSWriterT", with<Tell, CPSWriterOn<I>>},
      {"RWST", with<Tell, RWSOn<I>>},
      {"CPSRWST", with<Tell, CPSRWSOn<I>>},
      {"WriterT over ReaderT", with<Tell, WriterOn<ReaderOn<I>>>},
      {"StateT over WriterT", with<Tell, StateOn<WriterOn<I>>>},
      {"ReaderT over CPSWriterT", with<Tell, ReaderOn<CPSWriterOn<I>>>},
      {"ExceptT over WriterT", with<Tell, ExceptOn<WriterOn<I>>>},
  });
}

TEST(InterfaceChains, AskOverEveryReaderForm) {
  // The rows cover stacks that hold the environment themselves and others, such as StateT over
  // ReaderT, where ask must be lifted through an outer layer at every step.
  chains::runAll({
      {"ReaderT", with<Ask, ReaderOn<I>>},
      {"RWST", with<Ask, RWSOn<I>>},
      {"StrictRWST", with<Ask, StrictRWSOn<I>>},
      {"ReaderT over IO", with<Ask, ReaderOn<p::IOK>>},
      {"StateT over ReaderT", with<Ask, StateOn<ReaderOn<I>>>},
      {"WriterT over ReaderT", with<Ask, WriterOn<ReaderOn<I>>>},
      {"ExceptT over ReaderT", with<Ask, ExceptOn<ReaderOn<I>>>},
      {"ContT over ReaderT", with<Ask, ContOn<ReaderOn<I>>>},
  });
}

}  // namespace foundry::writer_reader_chains_test
