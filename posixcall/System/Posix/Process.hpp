// System.Posix.Process
//
// Running another program in place of this one, by character path (`Locator`: every string is
// encoded with the file-system encoding, fetched anew for each). The other process operations
// (identity, forking, waiting, the byte-path twins of `executeFile`) are the process modules of
// the second half of posixcall.
//
//   namespace p = system_posix_process;
//   p::executeFile(U"sh", true, {U"-c", U"exit 7"}, std::nullopt);   // the shell, found by PATH
//   p::executeFile(U"/no/such", false, {}, std::nullopt);
//           // IOException "/no/such: executeFile: does not exist (No such file or directory)"
#pragma once

#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/list.hpp>

#include "System/Posix/Process/detail/exec.hpp"

namespace system_posix_process {

// A path of characters.
using Locator = platform::String;

// Replaces the running program with `program` through one exec call. Its argument vector is the
// program string exactly as given (not where a search found it), then `args`; its environment is
// this process's (nothing) or exactly the pairs given, each "name=value", in order, nothing
// checked or escaped. With `search` a name without a slash is looked for in the directories of
// PATH (execvp, or execvpe with an environment); without it the string is the path (execv,
// execve). Every string is converted first, then the call is made (the runtime has no interval
// timer to stop first: its threads are the system's). Returns only by raising: the errno record
// of a failed call located at "executeFile" with the program string as file name (an
// interruption is raised too); or, before any call, a string holding a NUL raises the
// "checkForInteriorNuls" record (the C library would see it cut short), and a string the encoding
// refuses raises the encoder's failure.
[[noreturn]] inline void executeFile(const Locator& program, bool search,
                                     const std::vector<platform::String>& args,
                                     const platform::Maybe<std::vector<std::pair<platform::String, platform::String>>>& env) {
  posixcall::detail::ExecOps<posixcall::detail::CharFlavour>::executeFile(program, search, args, env);
}
template <class Range>
[[noreturn]] void executeFile(const Locator& program, bool search, const Range& args,
                              const platform::Maybe<std::vector<std::pair<platform::String, platform::String>>>& env) {
  posixcall::detail::ExecOps<posixcall::detail::CharFlavour>::executeFile(
      program, search, platform::collect<std::vector<platform::String>>(args), env);
}

}  // namespace system_posix_process
