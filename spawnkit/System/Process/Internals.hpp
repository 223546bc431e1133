// System.Process.Internals
//
// The spawn as a tuple-returning operation (`createProcess_`, `runGenProcess_`,
// `unwrapHandles`), pipes as handles or descriptors, the interrupt of a child's whole process
// group, and shell quoting of one word; with the types and operations of System.Process.Common.
//
//   namespace i = foundry::system_process_internals;
//   auto [r, w] = i::createPipe();                // (read handle, write handle)
//   i::translate(U"a b");                         // U"'a b'"
//   i::translate(U"-_.,/x1");                     // U"-_.,/x1"
#pragma once

#include <optional>
#include <tuple>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/system/handle.hpp>

#include "System/Process/Common.hpp"
#include "System/Process/Posix.hpp"

namespace foundry::system_process_internals {

using namespace system_process_common;

// createProcess_Internal(fun, cp) as (input, output, error, handle).
[[nodiscard]] std::tuple<std::optional<platform::Handle>, std::optional<platform::Handle>,
                         std::optional<platform::Handle>, ProcessHandle>
createProcess_(const platform::String& fun, const CreateProcess& cp);

// The four fields of the record, in their order.
[[nodiscard]] std::tuple<std::optional<platform::Handle>, std::optional<platform::Handle>,
                         std::optional<platform::Handle>, ProcessHandle>
unwrapHandles(const ProcRetHandles& r);

// `createProcess_`, with `delegate_ctlc` set when both markers are present and both are -1
// (`defaultSignal`); the markers do nothing else.
[[nodiscard]] std::tuple<std::optional<platform::Handle>, std::optional<platform::Handle>,
                         std::optional<platform::Handle>, ProcessHandle>
runGenProcess_(const platform::String& fun, const CreateProcess& cp,
               std::optional<platform::Int64> interrupt, std::optional<platform::Int64> quit);

// A pipe: (read end, write end), both close-on-exec. Failure: location "createPipe".
[[nodiscard]] inline std::pair<platform::Handle, platform::Handle> createPipe() {
  return system_process_posix::createPipeInternal();
}
[[nodiscard]] inline std::pair<platform::Fd, platform::Fd> createPipeFd() {
  return system_process_posix::createPipeInternalFd();
}
// SIGINT to the process group of the child, unless it has been reaped.
inline void interruptProcessGroupOf(const ProcessHandle& ph) {
  system_process_posix::interruptProcessGroupOfInternal(ph);
}
// One word quoted for the shell.
[[nodiscard]] inline platform::String translate(const platform::String& word) {
  return system_process_posix::translateInternal(word);
}

}  // namespace foundry::system_process_internals
