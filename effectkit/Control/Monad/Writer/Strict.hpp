// Control.Monad.Writer.Strict
//
// The log interface for a program that uses the platform's strict writer transformer
// (`platform::StrictWriterT`, transformers/writer.hpp): it offers exactly the names of
// Control.Monad.Writer.Lazy, the interface being the same for every form.
//
//   namespace wr = foundry::control_monad_writer_strict;
//   namespace platform = foundry::platform;
//   using K = platform::StrictWriterTK<platform::String, platform::IdentityK>;
//   platform::runIdentity(platform::execWriterT(wr::tell<K>(U"ab")));   // U"ab"
#pragma once

#include "Control/Monad/Writer/Lazy.hpp"

namespace foundry {
namespace control_monad_writer_strict = control_monad_writer_lazy;
}  // namespace foundry
