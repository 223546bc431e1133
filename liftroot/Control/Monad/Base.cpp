#include "Control/Monad/Base.hpp"

namespace control_monad_base {

// The common liftings, built once in the library.
template auto liftBase<platform::IOK, platform::IO<platform::Unit>>(const platform::IO<platform::Unit>&);
template auto liftBase<platform::ReaderTK<platform::Int, platform::IOK>, platform::IO<platform::Unit>>(
    const platform::IO<platform::Unit>&);

}  // namespace control_monad_base
