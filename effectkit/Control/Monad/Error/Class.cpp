/*
 * Provides the one `MonadError` instantiation the header declares `extern`.
 */
#include "Control/Monad/Error/Class.hpp"

namespace foundry::control_monad_error_class {

// `throwError` and `catchError`, being member templates, still instantiate at their callers.
template struct MonadError<platform::ExceptTK<platform::String, platform::IdentityK>>;

}  // namespace foundry::control_monad_error_class
