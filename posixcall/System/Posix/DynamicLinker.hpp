// System.Posix.DynamicLinker
//
// The dynamic linker over character paths (encoded with the file-system encoding): `dlopen` and
// its brackets `withDL` and `withDL_`, beside everything of System.Posix.DynamicLinker.Common.
// System.Posix.DynamicLinker.ByteString is the same over byte paths.
//
//   namespace dl = foundry::system_posix_dynamiclinker;
//   dl::withDL(U"libz.so.1", {dl::RTLD_NOW_}, [](const dl::DL& h) {
//     auto version = reinterpret_cast<const char* (*)()>(dl::dlsym(h, U"zlibVersion").get());
//     return std::string(version());                      // "1.2.13"
//   });                                                   // closed again, whatever happened
//   dl::dlopen(U"/no/such.so", {dl::RTLD_LAZY_});
//           // IOException "user error (dlopen: /no/such.so: cannot open shared object file: ...)"
//
// Thread-safety: every operation may run on any number of threads.
#pragma once

#include <exception>
#include <type_traits>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/DynamicLinker/Common.hpp"
#include "System/Posix/DynamicLinker/detail/ops.hpp"

namespace foundry::system_posix_dynamiclinker {

using namespace system_posix_dynamiclinker_common;

#define POSIXCALL_PATH platform::String
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/DynamicLinker/detail/rows.hpp"

}  // namespace foundry::system_posix_dynamiclinker
