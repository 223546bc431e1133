/*
 * Instantiates the two `MonadReader` specialisations that the header declares `extern template`;
 * the two lists must match.
 */
#include "Control/Monad/Reader/Class.hpp"

namespace foundry::control_monad_reader_class {

template struct MonadReader<platform::ReaderTK<platform::Int, platform::IdentityK>>;
template struct MonadReader<platform::ReaderTK<platform::String, platform::IOK>>;

}  // namespace foundry::control_monad_reader_class
