// Control.Monad.Writer.CPS
//
// The log interface for a program that uses the platform's continuation-passing writer transformer
// (`platform::CPSWriterT`, transformers/writer.hpp): it offers exactly the names of
// Control.Monad.Writer.Lazy, the interface being the same for every form.
//
//   namespace wr = foundry::control_monad_writer_cps;
//   namespace platform = foundry::platform;
//   using K = platform::CPSWriterTK<platform::String, platform::IdentityK>;
//   platform::runIdentity(platform::execWriterT(wr::tell<K>(U"ab")));   // U"ab"
#pragma once

#include "Control/Monad/Writer/Lazy.hpp"

namespace foundry {
namespace control_monad_writer_cps = control_monad_writer_lazy;
}  // namespace foundry
