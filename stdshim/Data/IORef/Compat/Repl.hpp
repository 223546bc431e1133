// Data.IORef.Compat.Repl
//
// The names of Data.IORef.Compat, under a second module name.
#pragma once

#include "Data/IORef/Compat.hpp"

namespace foundry::data_ioref_compat_repl {

using data_ioref_compat::atomicModifyIORef;
using data_ioref_compat::atomicModifyIORefPrime;
using data_ioref_compat::atomicWriteIORef;
using data_ioref_compat::IORef;
using data_ioref_compat::modifyIORef;
using data_ioref_compat::modifyIORefPrime;
using data_ioref_compat::newIORef;
using data_ioref_compat::readIORef;
using data_ioref_compat::writeIORef;

}  // namespace foundry::data_ioref_compat_repl
