// Data.IORef.Compat
//
// The platform names that stand for Data.IORef; no code of its own.
#pragma once

#include <platform/control/ref.hpp>

namespace foundry::data_ioref_compat {

using platform::atomicModifyIORef;
using platform::atomicModifyIORefPrime;
using platform::atomicWriteIORef;
using platform::IORef;
using platform::modifyIORef;
using platform::modifyIORefPrime;
using platform::newIORef;
using platform::readIORef;
using platform::writeIORef;

}  // namespace foundry::data_ioref_compat
