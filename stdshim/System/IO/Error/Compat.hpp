// System.IO.Error.Compat
//
// The platform names that stand for System.IO.Error; no code of its own.
#pragma once

#include <platform/core/exception.hpp>

namespace foundry::system_io_error_compat {

using platform::errnoToIOError;
using platform::errnoToIOErrorType;
using platform::IOErrorType;
using platform::ioErrorTypeText;
using platform::IOException;
using platform::throwErrno;
using platform::userError;

}  // namespace foundry::system_io_error_compat
