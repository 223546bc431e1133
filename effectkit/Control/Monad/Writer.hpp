// Control.Monad.Writer
//
// The log interface together with the lazy writer transformer `WriterT`, its run functions and
// the lifting operations; no definitions of its own.
//
//   namespace wr = control_monad_writer;
//   using K = wr::WriterTK<platform::String, platform::IdentityK>;
//   platform::runIdentity(wr::execWriterT(wr::tell<K>(U"ab")));   // U"ab"
#pragma once

#include "Control/Monad/Writer/Lazy.hpp"

// The names of Control.Monad.Writer.Lazy, exactly.
namespace control_monad_writer = control_monad_writer_lazy;
