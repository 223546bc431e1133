// Control.Monad.Reader
//
// The environment interface together with `ReaderT`, its run functions and the lifting
// operations; no definitions of its own.
//
//   namespace rd = control_monad_reader;
//   using K = rd::ReaderTK<int, platform::IdentityK>;
//   platform::runIdentity(rd::runReaderT(rd::asks<K>([](int e) { return e * 2; }), 21));   // 42
#pragma once

#include <platform/control/trans.hpp>
#include <platform/control/transformers/reader.hpp>

#include "Control/Monad/Reader/Class.hpp"

namespace control_monad_reader {

using control_monad_reader_class::ask;
using control_monad_reader_class::asks;
using control_monad_reader_class::IsMonadReader;
using control_monad_reader_class::local;
using control_monad_reader_class::MonadReader;
using control_monad_reader_class::reader;
using platform::lift;
using platform::liftIO;
using platform::mapReaderT;
using platform::MonadIO;
using platform::MonadTrans;
using platform::ReaderT;
using platform::ReaderTK;
using platform::ReaderTT;
using platform::runReaderT;
using platform::withReaderT;

}  // namespace control_monad_reader
