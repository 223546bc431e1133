// System.Posix.DynamicLinker.ByteString
//
// The dynamic linker over byte paths, handed to the C library as they are (a NUL byte raises the
// "checkForInteriorNuls" record before any call): `dlopen`, `withDL` and `withDL_`, beside
// everything of System.Posix.DynamicLinker.Common.
//
//   namespace dl = foundry::system_posix_dynamiclinker_bytestring;
//   namespace platform = foundry::platform;
//   dl::DL h = dl::dlopen(platform::ByteString::fromString("libz.so.1"), {dl::RTLD_LAZY_});
//   dl::dlclose(h);
//
// Thread-safety: every operation may run on any number of threads.
#pragma once

#include <exception>
#include <type_traits>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/DynamicLinker/Common.hpp"
#include "System/Posix/DynamicLinker/detail/ops.hpp"

namespace foundry::system_posix_dynamiclinker_bytestring {

using namespace system_posix_dynamiclinker_common;

#define POSIXCALL_PATH platform::ByteString
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/DynamicLinker/detail/rows.hpp"

}  // namespace foundry::system_posix_dynamiclinker_bytestring
