// Control.Monad.Writer
//
// The log interface for a program that uses the platform's lazy writer transformer: exactly the
// names of Control.Monad.Writer.Lazy.
//
//   namespace wr = foundry::control_monad_writer;
//   namespace platform = foundry::platform;
//   using K = platform::WriterTK<platform::String, platform::IdentityK>;
//   platform::runIdentity(platform::execWriterT(wr::tell<K>(U"ab")));   // U"ab"
#pragma once

#include "Control/Monad/Writer/Lazy.hpp"

namespace foundry {
namespace control_monad_writer = control_monad_writer_lazy;
}  // namespace foundry
