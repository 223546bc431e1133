// Control.Monad.Reader
//
// The environment interface for a program that uses the platform's `ReaderT`
// (transformers/reader.hpp): the names of Control.Monad.Reader.Class. It defines nothing of its
// own; the transformer, its run functions and the lifting operations are the platform's.
//
//   namespace rd = foundry::control_monad_reader;
//   namespace platform = foundry::platform;
//   using K = platform::ReaderTK<int, platform::IdentityK>;
//   platform::runIdentity(platform::runReaderT(rd::asks<K>([](int e) { return e * 2; }), 21));   // 42
#pragma once

#include <platform/control/transformers/reader.hpp>

#include "Control/Monad/Reader/Class.hpp"

namespace foundry::control_monad_reader {

using control_monad_reader_class::ask;
using control_monad_reader_class::asks;
using control_monad_reader_class::IsMonadReader;
using control_monad_reader_class::local;
using control_monad_reader_class::MonadReader;
using control_monad_reader_class::reader;

}  // namespace foundry::control_monad_reader
