// Control.Exception.Compat.Repl
//
// The names of Control.Exception.Compat, under a second module name.
#pragma once

#include "Control/Exception/Compat.hpp"

namespace foundry::control_exception_compat_repl {

using control_exception_compat::ArithError;
using control_exception_compat::ArithException;
using control_exception_compat::catchException;
using control_exception_compat::error;
using control_exception_compat::ErrorCall;
using control_exception_compat::Exception;
using control_exception_compat::ioError;
using control_exception_compat::IOErrorType;
using control_exception_compat::IOException;
using control_exception_compat::SomeException;
using control_exception_compat::throwArith;
using control_exception_compat::userError;

}  // namespace foundry::control_exception_compat_repl
