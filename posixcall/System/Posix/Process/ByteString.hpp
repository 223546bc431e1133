// System.Posix.Process.ByteString
//
// The process operations over byte strings: `executeFile` with a program path, arguments and
// environment entries handed to the C library as they are (a NUL byte in any of them raises the
// "checkForInteriorNuls" record before the exec), beside everything of
// System.Posix.Process.Common.
//
//   namespace pr = foundry::system_posix_process_bytestring;
//   namespace platform = foundry::platform;
//   auto b = [](const char* s) { return platform::ByteString::fromString(s); };
//   pr::executeFile(b("env"), true, {}, pr::Environment{{b("A"), b("1")}});   // runs env(1)
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "System/Posix/Process/Common.hpp"
#include "System/Posix/Process/detail/ops.hpp"

namespace foundry::system_posix_process_bytestring {

using namespace system_posix_process_common;

#define POSIXCALL_PATH platform::ByteString
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/Process/detail/rows.hpp"

}  // namespace foundry::system_posix_process_bytestring
