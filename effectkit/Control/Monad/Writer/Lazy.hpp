// Control.Monad.Writer.Lazy
//
// The log interface for a program that uses the platform's lazy writer transformer: the names of
// Control.Monad.Writer.Class, with `platform::WriterT` (transformers/writer.hpp) at hand. It
// defines nothing of its own; the transformer, its run functions and the lifting operations are
// the platform's.
//
//   namespace wr = foundry::control_monad_writer_lazy;
//   namespace platform = foundry::platform;
//   using K = platform::WriterTK<platform::String, platform::IdentityK>;
//   platform::runIdentity(platform::execWriterT(wr::tell<K>(U"ab")));   // U"ab"
#pragma once

#include <platform/control/transformers/writer.hpp>

#include "Control/Monad/Writer/Class.hpp"

namespace foundry::control_monad_writer_lazy {

using control_monad_writer_class::censor;
using control_monad_writer_class::IsMonadWriter;
using control_monad_writer_class::listen;
using control_monad_writer_class::listens;
using control_monad_writer_class::MonadWriter;
using control_monad_writer_class::pass;
using control_monad_writer_class::tell;
using control_monad_writer_class::writer;

}  // namespace foundry::control_monad_writer_lazy
