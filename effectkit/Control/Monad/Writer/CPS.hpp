// Control.Monad.Writer.CPS
//
// The log interface together with the continuation-passing writer transformer `CPSWriterT`, its run functions and
// the lifting operations; no definitions of its own.
//
//   namespace wr = control_monad_writer_cps;
//   using K = wr::CPSWriterTK<platform::String, platform::IdentityK>;
//   platform::runIdentity(wr::execWriterT(wr::tell<K>(U"ab")));   // U"ab"
#pragma once

#include <platform/control/trans.hpp>
#include <platform/control/transformers/writer.hpp>

#include "Control/Monad/Writer/Class.hpp"

namespace control_monad_writer_cps {

using control_monad_writer_class::censor;
using control_monad_writer_class::IsMonadWriter;
using control_monad_writer_class::listen;
using control_monad_writer_class::listens;
using control_monad_writer_class::MonadWriter;
using control_monad_writer_class::pass;
using control_monad_writer_class::tell;
using control_monad_writer_class::writer;
using platform::CPSWriterT;
using platform::CPSWriterTK;
using platform::CPSWriterTT;
using platform::execWriterT;
using platform::lift;
using platform::liftIO;
using platform::mapWriterT;
using platform::MonadIO;
using platform::MonadTrans;
using platform::runWriterT;
using platform::runWriterTFrom;

}  // namespace control_monad_writer_cps
