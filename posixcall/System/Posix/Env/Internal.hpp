// System.Posix.Env.Internal
//
// The walk over the C library's `environ` that every flavour of System.Posix.Env shares: the
// pointer itself, and the addresses of its entries before anything is copied.
//
//   namespace e = foundry::system_posix_env_internal;
//   for (const char* entry : e::getEnvironmentPrim()) std::puts(entry);   // "HOME=/root", ...
//
// The environment is the process's: another thread changing it while the addresses are used is
// not guarded against.
#pragma once

#include <vector>

namespace foundry::system_posix_env_internal {

// The process's environ (foundry_posix_get_environ): name=value C strings ending in a null pointer, or
// null.
[[nodiscard]] char** getCEnviron() noexcept;
// The addresses of environ's entries, in order, all collected before any is read; empty when
// environ is null.
[[nodiscard]] std::vector<const char*> getEnvironmentPrim();

}  // namespace foundry::system_posix_env_internal
