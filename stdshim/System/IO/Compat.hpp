// System.IO.Compat
//
// The platform names that stand for System.IO; no code of its own.
#pragma once

#include <platform/system/handle.hpp>

namespace foundry::system_io_compat {

using platform::Handle;
using platform::hClose;
using platform::hFileSize;
using platform::hFlush;
using platform::hGetBuf;
using platform::hIsEOF;
using platform::hPutBuf;
using platform::hSeek;
using platform::hSetBinaryMode;
using platform::hTell;
using platform::IOMode;
using platform::openBinaryFile;
using platform::openBinaryTempFile;
using platform::SeekMode;
using platform::stderr_;
using platform::stdin_;
using platform::stdout_;
using platform::withBinaryFile;

}  // namespace foundry::system_io_compat
