// System.Posix.Env.ByteString
//
// The process environment over byte strings, taken and given byte for byte, and the program's
// arguments: the operations of System.Posix.Env with bytes in place of characters.
//
//   namespace e = foundry::system_posix_env_bytestring;
//   namespace platform = foundry::platform;
//   using platform::ByteString;
//   e::setEnv(ByteString::fromString("GREETING"), ByteString::fromString("hello"), true);
//   e::getEnv(ByteString::fromString("GREETING"));      // Just "hello"
//   e::getArgs();                                        // the arguments after the program name
//
// Thread-safety: the environment is one for the whole process and nothing here takes a lock: a
// change made while another thread reads or changes it is not guarded against.
#pragma once

#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/list.hpp>

#include "System/Posix/Env/detail/ops.hpp"

namespace foundry::system_posix_env_bytestring {

#define POSIXCALL_PATH platform::ByteString
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/Env/detail/rows.hpp"

// The program's arguments after its name, as the process was started with them (taken when the
// platform's library was loaded), each a new byte string; empty when there are none.
[[nodiscard]] inline std::vector<platform::ByteString> getArgs() {
  return posixcall::detail::EnvOps<posixcall::detail::BytesFlavour>::getArgs();
}

}  // namespace foundry::system_posix_env_bytestring
