// System.Process.Posix
//
// The POSIX layer under the runners: `createProcess_Internal`, the one place where a description
// becomes a running child (its strings marshalled, the native spawner called under the
// process-wide spawn lock, a failure raised naming the failed step); the interrupt delegation
// that lets a child take the interrupt and quit keys while the parent ignores them; and the
// small services that System.Process.Internals offers: pipes, group interrupts, shell quoting.
//
//   #include "System/Process.hpp"
//   namespace p = foundry::system_process_posix;
//   namespace sp = foundry::system_process;
//   p::translateInternal(U"it's");                 // U"'it'\\''s'"
//   auto r = p::createProcess_Internal(U"createProcess", sp::proc(U"true", {}));
//   sp::waitForProcess(r.procHandle);              // ExitSuccess
//   p::createProcess_Internal(U"createProcess", sp::proc(U"/no/such", {}));
//       // IOException "/no/such: createProcess: exec: does not exist (No such file or directory)"
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/system/exit.hpp>
#include <platform/system/handle.hpp>
#include <platform/system/mvar.hpp>

#include "System/Process/Common.hpp"

namespace foundry::system_process_posix {

using system_process_common::CreateProcess;
using system_process_common::ProcessHandle;
using system_process_common::ProcRetHandles;

// A new handle of a child that has not been reaped, with a full `waitpidLock`.
[[nodiscard]] ProcessHandle mkProcessHandle(platform::ProcessID pid, bool delegating);
// Does nothing on this platform.
void closePHANDLE(platform::ProcessID pid);

// The process-wide spawn lock (a cell holding unit, full while no spawn runs), made on first use.
[[nodiscard]] const platform::MVar<platform::Unit>& runInteractiveProcess_lock();

// Starts the child that cp describes; fun (the public name of the caller, "createProcess") is
// the prefix of a failure's location. Every string is encoded with the file-system encoding;
// one holding a NUL (in the program, an argument, the working directory or an environment entry)
// raises, before anything is started, kind invalid argument at location fun with the
// description "<what> contains a NUL character"; so does an environment name that is empty or
// holds '=' ("environment name is empty", "environment name contains '='"), which setenv refuses
// too and which would give the child another variable. A failed spawn raises the errno record
// of the failure at location fun ": " and the step ("createProcess: exec", "createProcess:
// chdir"), with the program ("/bin/sh" for a shell line) as file name; nothing is left running
// then.
// With `delegate_ctlc` the delegation starts before the spawn and stops when it fails.
[[nodiscard]] ProcRetHandles createProcess_Internal(const platform::String& fun,
                                                    const CreateProcess& cp);

// Runs f(envp) with the entries "name=value" encoded with the file-system encoding in a
// null-terminated array, released afterwards. A NUL, an empty name or one holding '=' raises as
// `createProcess_Internal` says, at location "withCEnvironment".
template <class F>
decltype(auto) withCEnvironment(
    const std::vector<std::pair<platform::String, platform::String>>& env, F&& f);

// ---- Interrupt delegation --------------------------------------------------------------------

// One more delegating child: the first one installs `Ignore` for SIGINT and SIGQUIT, keeping the
// handlers it replaces.
void startDelegateControlC();
// One delegating child fewer: the last one puts the kept handlers back. Nothing in force: no
// change.
void stopDelegateControlC();
// `stopDelegateControlC`, then, for a child killed by SIGINT or SIGQUIT (the failure code -2 or
// -3), the user interrupt (`platform::userInterrupt()`) raised in the calling thread.
void endDelegateControlC(platform::ExitCode code);

// The signal-disposition markers of `runGenProcess_`: both -1 on this platform.
inline constexpr platform::Int64 defaultSignal = -1;
inline constexpr platform::Int64 ignoreSignal = -1;
[[nodiscard]] constexpr bool isDefaultSignal(platform::Int64 x) noexcept { return x == -1; }

// ---- Pipes, group interrupts, quoting --------------------------------------------------------

// A pipe as (read handle, write handle), both ends close-on-exec. Failure: location "createPipe".
[[nodiscard]] std::pair<platform::Handle, platform::Handle> createPipeInternal();
// A pipe as (read descriptor, write descriptor), both ends close-on-exec. Failure: location
// "createPipe".
[[nodiscard]] std::pair<platform::Fd, platform::Fd> createPipeInternalFd();
// SIGINT to the process group of a child that has not been reaped; nothing otherwise. Failure:
// locations "getProcessGroupIDOf", "signalProcessGroup".
void interruptProcessGroupOfInternal(const ProcessHandle& ph);
// The word in a form the shell reads back as the word: unchanged when it is made only of
// letters, numbers and "-_.,/", "''" when empty, otherwise between apostrophes with each
// apostrophe written "'\''".
[[nodiscard]] platform::String translateInternal(const platform::String& word);

// ---------------------------------------------------------------------------------------------

namespace detail {
// The number of delegating children counted now (0: none in force); for tests.
[[nodiscard]] platform::Int delegationCount();

// NUL-terminated encodings of character strings kept together, with the pointer arrays built
// over them: the marshalled arguments of one spawn.
class CStrings {
 public:
  // Encodes s with the file-system encoding; a NUL raises (location, "<what> contains a NUL
  // character").
  void add(const platform::String& s, const char32_t* what, const platform::String& location);
  // Encodes name "=" value as one entry; a NUL, an empty name or one holding '=' raises
  // (location, "environment entry contains a NUL character", "environment name is empty",
  // "environment name contains '='").
  void addEntry(const platform::String& name, const platform::String& value,
                const platform::String& location);
  [[nodiscard]] std::size_t count() const noexcept { return ends_.size(); }
  // The null-terminated array of the strings from `first` on; valid until the next `add`.
  [[nodiscard]] char* const* array(std::size_t first = 0);
  // The string at index i; valid until the next `add`.
  [[nodiscard]] const char* at(std::size_t i) noexcept;

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
  std::vector<char*> pointers_;
};
}  // namespace detail

template <class F>
decltype(auto) withCEnvironment(
    const std::vector<std::pair<platform::String, platform::String>>& env, F&& f) {
  detail::CStrings s;
  const platform::String location = U"withCEnvironment";
  for (const auto& [name, value] : env) s.addEntry(name, value, location);
  return std::forward<F>(f)(s.array());
}

}  // namespace foundry::system_process_posix
