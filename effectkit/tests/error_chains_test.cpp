// Chains of `catchError` steps over every stack of the error form table run in constant stack.
#include "Control/Monad/Error/Class.hpp"
#include "interface_chains.hpp"

namespace foundry::error_chains_test {

namespace p = platform;
using chains::with;
using p::Int;
using namespace probe;
using I = p::IdentityK;

namespace {

// A failure caught at once: the handler gives x + 1.
template <class K>
struct Catch {
  p::Of<K, Int> operator()(Int x) const {
    namespace e = control_monad_error_class;
    return e::catchError(e::throwError<K, Int>(p::String(U"no")),
                         [x](const p::String&) { return p::pure<K>(x + 1); });
  }
};

}  // namespace

TEST(InterfaceChains, CatchErrorOverEveryErrorForm) {
  chains::runAll({
      {"ExceptT", with<Catch, ExceptOn<I>>},
      {"ExceptT over IO", with<Catch, ExceptOn<p::IOK>>},
      {"ExceptT over StateT", with<Catch, ExceptOn<StateOn<I>>>},
      {"StateT over ExceptT", with<Catch, StateOn<ExceptOn<I>>>},
      {"StrictStateT over ExceptT", with<Catch, StrictStateOn<ExceptOn<I>>>},
      {"ReaderT over ExceptT", with<Catch, ReaderOn<ExceptOn<I>>>},
      {"WriterT over ExceptT", with<Catch, WriterOn<ExceptOn<I>>>},
      {"RWST over ExceptT", with<Catch, RWSOn<ExceptOn<I>>>},
  });
}

}  // namespace foundry::error_chains_test
