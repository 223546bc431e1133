// System.Posix.Env
//
// The process environment over character strings, each name, value and entry encoded with the
// file-system encoding (fetched anew for each string) and each result decoded with it: reading
// one variable or all of them, setting, putting, unsetting and clearing. System.Posix.Env.ByteString
// and System.Posix.Env.PosixString are the same over bytes, with the program's arguments too.
//
//   namespace e = foundry::system_posix_env;
//   e::setEnv(U"GREETING", U"hello", true);
//   e::getEnv(U"GREETING");                              // Just U"hello"
//   e::getEnvDefault(U"NO_SUCH_VARIABLE", U"none");      // U"none"
//   e::getEnvironment()[0].force();                      // (U"HOME", U"/root"), say
//   e::unsetEnv(U"A=B");      // IOException "unsetenv: invalid argument (Invalid argument)"
//
// Thread-safety: the environment is one for the whole process and nothing here takes a lock: a
// change made while another thread reads or changes it is not guarded against.
#pragma once

#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/list.hpp>

#include "System/Posix/Env/detail/ops.hpp"

namespace foundry::system_posix_env {

#define POSIXCALL_PATH platform::String
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/Env/detail/rows.hpp"

}  // namespace foundry::system_posix_env
