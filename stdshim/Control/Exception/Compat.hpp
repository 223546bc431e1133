// Control.Exception.Compat
//
// The platform names that stand for Control.Exception; no code of its own.
#pragma once

#include <platform/control/io.hpp>
#include <platform/core/exception.hpp>
#include <platform/numeric/arith.hpp>

namespace foundry::control_exception_compat {

using platform::ArithError;
using platform::ArithException;
using platform::catchException;
using platform::error;
using platform::ErrorCall;
using platform::Exception;
using platform::ioError;
using platform::IOErrorType;
using platform::IOException;
using platform::SomeException;
using platform::throwArith;
using platform::userError;

}  // namespace foundry::control_exception_compat
