// Control.Monad.RWS.Lazy
//
// The combined interface and its reader, writer and state interfaces for a program that uses the
// platform's lazy `RWST` (transformers/rws.hpp): the names of Control.Monad.RWS.Class,
// Control.Monad.Reader.Class, Control.Monad.Writer.Class and Control.Monad.State.Class. It defines
// nothing of its own; the transformer, its run functions and the lifting operations are the
// platform's.
//
//   namespace rw = foundry::control_monad_rws_lazy;
//   namespace platform = foundry::platform;
//   using K = platform::RWSTK<int, platform::String, int, platform::IdentityK>;
//   auto m = platform::then(rw::tell<K>(U"x"), rw::get<K>());
//   platform::runIdentity(platform::runRWST(m, 0, 5));   // (5, 5, U"x")
#pragma once

#include <platform/control/transformers/rws.hpp>

#include "Control/Monad/RWS/Class.hpp"

namespace foundry::control_monad_rws_lazy {

using control_monad_reader_class::ask;
using control_monad_reader_class::asks;
using control_monad_reader_class::IsMonadReader;
using control_monad_reader_class::local;
using control_monad_reader_class::MonadReader;
using control_monad_reader_class::reader;
using control_monad_rws_class::IsMonadRWS;
using control_monad_rws_class::MonadRWS;
using control_monad_state_class::get;
using control_monad_state_class::gets;
using control_monad_state_class::IsMonadState;
using control_monad_state_class::modify;
using control_monad_state_class::modifyPrime;
using control_monad_state_class::MonadState;
using control_monad_state_class::put;
using control_monad_state_class::state;
using control_monad_writer_class::censor;
using control_monad_writer_class::IsMonadWriter;
using control_monad_writer_class::listen;
using control_monad_writer_class::listens;
using control_monad_writer_class::MonadWriter;
using control_monad_writer_class::pass;
using control_monad_writer_class::tell;
using control_monad_writer_class::writer;

}  // namespace foundry::control_monad_rws_lazy
