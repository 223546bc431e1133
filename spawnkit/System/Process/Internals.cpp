/*
 * Forwards spawn requests to createProcess_Internal and flattens the record it returns into a
 * tuple, turning interrupt delegation on when two default signal markers are given.
 */
#include "System/Process/Internals.hpp"

namespace foundry::system_process_internals {

using Spawned = std::tuple<std::optional<platform::Handle>, std::optional<platform::Handle>,
                           std::optional<platform::Handle>, ProcessHandle>;

Spawned unwrapHandles(const ProcRetHandles& r) {
  return {r.hStdInput, r.hStdOutput, r.hStdError, r.procHandle};
}

Spawned createProcess_(const platform::String& fun, const CreateProcess& cp) {
  return unwrapHandles(system_process_posix::createProcess_Internal(fun, cp));
}

Spawned runGenProcess_(const platform::String& fun, const CreateProcess& cp,
                       std::optional<platform::Int64> interrupt,
                       std::optional<platform::Int64> quit) {
  if (interrupt && quit && system_process_posix::isDefaultSignal(*interrupt) &&
      system_process_posix::isDefaultSignal(*quit)) {
    // Both markers are known to be present here. cp is const, so the flag goes on a copy and the
    // caller's description stays unchanged.
    CreateProcess c = cp;
    c.delegate_ctlc = true;
    return createProcess_(fun, c);
  }
  return createProcess_(fun, cp);
}

}  // namespace foundry::system_process_internals
