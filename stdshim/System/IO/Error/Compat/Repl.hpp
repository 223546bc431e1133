// System.IO.Error.Compat.Repl
//
// The names of System.IO.Error.Compat, under a second module name.
#pragma once

#include "System/IO/Error/Compat.hpp"

namespace foundry::system_io_error_compat_repl {

using system_io_error_compat::errnoToIOError;
using system_io_error_compat::errnoToIOErrorType;
using system_io_error_compat::IOErrorType;
using system_io_error_compat::ioErrorTypeText;
using system_io_error_compat::IOException;
using system_io_error_compat::throwErrno;
using system_io_error_compat::userError;

}  // namespace foundry::system_io_error_compat_repl
