// Chains of `catchError` and `callCC` steps over every stack of the error and continuation form
// tables run in constant stack.
#include "Control/Monad/Cont/Class.hpp"
#include "Control/Monad/Error/Class.hpp"
#include "interface_chains.hpp"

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
// An escape out of the rest of the step: callCC gives x + 1.
template <class K>
struct Escape {
  p::Of<K, Int> operator()(Int x) const {
    return control_monad_cont_class::callCC<K, Int>(
        [x](auto k) { return p::then(k(x + 1), p::pure<K>(Int{-1})); });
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

TEST(InterfaceChains, CallCCOverEveryContinuationForm) {
  chains::runAll({
      {"ContT", with<Escape, ContOn<I>>},
      {"ContT over IO", with<Escape, ContOn<p::IOK>>},
      {"StateT over ContT", with<Escape, StateOn<ContOn<I>>>},
      {"ReaderT over ContT", with<Escape, ReaderOn<ContOn<I>>>},
      {"ExceptT over ContT", with<Escape, ExceptOn<ContOn<I>>>},
      {"WriterT over ContT", with<Escape, WriterOn<ContOn<I>>>},
  });
}
