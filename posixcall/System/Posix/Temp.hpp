// System.Posix.Temp
//
// Temporary files and directories with names the C library chooses, by character path
// (`Locator`, encoded with the file-system encoding, fetched anew for each call; the name made is
// decoded with it). System.Posix.Temp.ByteString and System.Posix.Temp.PosixString are the same
// over byte paths.
//
//   namespace t = foundry::system_posix_temp;
//   namespace platform = foundry::platform;
//   auto [path, h] = t::mkstemps(U"/tmp/report-", U".csv");   // U"/tmp/report-a1B2c3.csv"
//   platform::hPutBuf(h, "x,y\n", 4);
//   platform::hClose(h);
//   t::mkdtemp(U"/no/such/dir-");     // IOException "mkdtemp: does not exist (No such file or directory)"
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <utility>

#include <platform/core/base.hpp>
#include <platform/system/handle.hpp>

#include "System/Posix/Temp/detail/ops.hpp"

namespace foundry::system_posix_temp {

// A path of characters.
using Locator = platform::String;

#define POSIXCALL_PATH Locator
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/Temp/detail/rows.hpp"

}  // namespace foundry::system_posix_temp
