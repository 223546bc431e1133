// System.IO.Compat.Repl
//
// The names of System.IO.Compat, under a second module name.
#pragma once

#include "System/IO/Compat.hpp"

namespace foundry::system_io_compat_repl {

using system_io_compat::Handle;
using system_io_compat::hClose;
using system_io_compat::hFileSize;
using system_io_compat::hFlush;
using system_io_compat::hGetBuf;
using system_io_compat::hIsEOF;
using system_io_compat::hPutBuf;
using system_io_compat::hSeek;
using system_io_compat::hSetBinaryMode;
using system_io_compat::hTell;
using system_io_compat::IOMode;
using system_io_compat::openBinaryFile;
using system_io_compat::openBinaryTempFile;
using system_io_compat::SeekMode;
using system_io_compat::stderr_;
using system_io_compat::stdin_;
using system_io_compat::stdout_;
using system_io_compat::withBinaryFile;

}  // namespace foundry::system_io_compat_repl
