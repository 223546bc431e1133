// System.Posix.Env.PosixString
//
// The process environment over `PosixString` values, taken and given byte for byte, and the
// program's arguments: the operations of System.Posix.Env with bytes in place of characters.
// Directory operations read variables (HOME, TMPDIR, XDG_*) through this module's `getEnv`.
//
//   namespace e = foundry::system_posix_env_posixstring;
//   #include "System/OsString/Posix.hpp"
//   using foundry::system_osstring_posix::operator""_pstr;
//   e::getEnv(U"HOME"_pstr);                             // Just "/root", say; nothing when unset
//   e::getArgs();                                        // the arguments after the program name
//
// Thread-safety: the environment is one for the whole process and nothing here takes a lock: a
// change made while another thread reads or changes it is not guarded against.
#pragma once

#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/list.hpp>

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/Env/detail/ops.hpp"

namespace foundry::system_posix_env_posixstring {

#define POSIXCALL_PATH system_osstring_internal_types::PosixString
#define POSIXCALL_FLAVOUR posixcall::detail::PosixFlavour
#include "System/Posix/Env/detail/rows.hpp"

// The program's arguments after its name, as the process was started with them (taken when the
// platform's library was loaded), each a new `PosixString`; empty when there are none.
[[nodiscard]] inline std::vector<system_osstring_internal_types::PosixString> getArgs() {
  return posixcall::detail::EnvOps<posixcall::detail::PosixFlavour>::getArgs();
}

}  // namespace foundry::system_posix_env_posixstring
