// System.Process
//
// Child processes: describe one (`proc`, `shell` and the fields of `CreateProcess`), start it
// with chosen standard streams, working directory, environment, session, group and identity,
// wait for it, poll it, terminate it, and run commands with their exit codes tested or their
// output captured. Failures are `platform::IOException`s naming the runner that was called.
//
//   namespace sp = foundry::system_process;
//   sp::readProcess(U"tr", {U"a-z", U"A-Z"}, U"hello\n");        // U"HELLO\n"
//   sp::callCommand(U"exit 2");
//       // IOException "callCommand: exit 2 (exit 2): failed"
//   sp::ProcessHandle ph = sp::spawnProcess(U"sleep", {U"10"});
//   sp::terminateProcess(ph);
//   sp::waitForProcess(ph);                                       // ExitFailure (-15)
//
// Waiting: one thread at a time reaps a child (`waitForProcess` waits for the others,
// `getProcessExitCode` answers nothing while another thread reaps), and the exit code, once
// collected, is kept in the handle and answers every later question without a system call. A
// wait is an interruptible point: `throwTo` reaches a thread waiting for a child, which stays
// unreaped until a later wait or `cleanupProcess`.
//
// Thread-safety: every operation may be called from any thread; spawns are serialised
// process-wide, waits per child.
#pragma once

#include <exception>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/system/exit.hpp>
#include <platform/system/handle.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Process/Common.hpp"
#include "System/Process/Internals.hpp"

namespace foundry::system_process {

using system_process_common::CmdSpec;
using system_process_common::CreatePipe;
using system_process_common::CreateProcess;
using system_process_common::FilePath;
using system_process_common::Inherit;
using system_process_common::NoStream;
using system_process_common::ProcessHandle;
using system_process_common::RawCommand;
using system_process_common::ShellCommand;
using system_process_common::StdStream;
using system_process_common::UseHandle;

// An environment: (name, value) pairs.
using Environment = std::vector<std::pair<platform::String, platform::String>>;
// What a spawn gives: the parent's ends of the pipes that were asked for (standard input's write
// end, the read ends of the outputs) and the child's handle.
using Spawned = std::tuple<std::optional<platform::Handle>, std::optional<platform::Handle>,
                           std::optional<platform::Handle>, ProcessHandle>;

// ---- Descriptions ------------------------------------------------------------------------------

// The program with exactly these arguments, every other field at its default: the parent's
// directory and environment, the three streams inherited, every flag false, no group or user.
[[nodiscard]] CreateProcess proc(FilePath program, std::vector<platform::String> args);
// The line for "/bin/sh" "-c", every other field at its default.
[[nodiscard]] CreateProcess shell(platform::String line);

// ---- Starting ----------------------------------------------------------------------------------

// Starts the child ("createProcess" names a failure). A `UseHandle` handle is closed once the
// child has started, unless it is one of the process's standard handles.
[[nodiscard]] Spawned createProcess(const CreateProcess& cp);

// action(in, out, err, handle) on the spawned child; afterwards, however the action ends,
// `cleanupProcess`: SIGTERM unless the child has been reaped, the pipe handles closed, the child
// reaped in the background. Yields the action's result. Asynchronous exceptions are masked from
// the spawn until the action runs under the clean-up.
template <class F>
decltype(auto) withCreateProcess(const CreateProcess& cp, F&& action);

// Start a program ("spawnProcess") or a shell line ("spawnCommand") and return at once.
[[nodiscard]] ProcessHandle spawnProcess(const FilePath& program,
                                         const std::vector<platform::String>& args);
[[nodiscard]] ProcessHandle spawnCommand(const platform::String& line);

// Run a program ("callProcess") or a shell line ("callCommand") with interrupt delegation and
// wait for it. Failure on a failing exit: an `IOException` of kind "failed" at location
// "callProcess: prog \"arg\" (exit n)" ("callCommand: line (exit n)"), empty description.
void callProcess(const FilePath& program, const std::vector<platform::String>& args);
void callCommand(const platform::String& line);

// Run a shell line ("system") or a program ("rawSystem") with interrupt delegation and return its
// exit code. The wait is not bracketed: an exception ending it leaves the child running.
// Failure: `system` of the empty line raises, starting nothing, kind invalid argument at
// location "system", description "null command".
[[nodiscard]] platform::ExitCode system(const platform::String& line);
[[nodiscard]] platform::ExitCode rawSystem(const FilePath& program,
                                           const std::vector<platform::String>& args);

// Start a shell line ("runCommand") and return at once.
[[nodiscard]] ProcessHandle runCommand(const platform::String& line);
// Start a program in the directory, with the environment and the streams given (absent: the
// parent's); the given handles are closed once the child has started, unless they are standard
// handles of this process ("runProcess").
[[nodiscard]] ProcessHandle runProcess(const FilePath& program,
                                       const std::vector<platform::String>& args,
                                       const std::optional<FilePath>& cwd,
                                       const std::optional<Environment>& env,
                                       const std::optional<platform::Handle>& in,
                                       const std::optional<platform::Handle>& out,
                                       const std::optional<platform::Handle>& err);
// Start a program ("runInteractiveProcess") or a shell line ("runInteractiveCommand") with pipes
// for all three streams: (input's write end, output's read end, error's read end, handle).
[[nodiscard]] std::tuple<platform::Handle, platform::Handle, platform::Handle, ProcessHandle>
runInteractiveProcess(const FilePath& program, const std::vector<platform::String>& args,
                      const std::optional<FilePath>& cwd, const std::optional<Environment>& env);
[[nodiscard]] std::tuple<platform::Handle, platform::Handle, platform::Handle, ProcessHandle>
runInteractiveCommand(const platform::String& line);

// The program and its arguments, each quoted for the shell (`translate`), joined by blanks.
[[nodiscard]] platform::String showCommandForUser(const FilePath& program,
                                                  const std::vector<platform::String>& args);

// ---- Waiting and termination -------------------------------------------------------------------

// The child's exit code, waiting until it has ended: `ExitSuccess`, `ExitFailure` n for status n,
// `ExitFailure` (-s) for a child killed by signal s. A delegating child killed by SIGINT or
// SIGQUIT makes the wait that reaps it raise the user interrupt (the code is kept for later
// waits). Failure: the errno record at location "waitForProcess" (ECHILD for a child reaped
// elsewhere); the user error "waitForProcess(OpenExtHandle): this cannot happen".
[[nodiscard]] platform::ExitCode waitForProcess(const ProcessHandle& ph);
// The exit code if the child has ended, nothing while it runs or while another thread is
// reaping it; never blocks on the child. A child that is no child of this process counts as
// ended with `ExitSuccess`. Failure: location "getProcessExitCode".
[[nodiscard]] std::optional<platform::ExitCode> getProcessExitCode(const ProcessHandle& ph);
// Sends SIGTERM unless the child has been reaped; reaps nothing. Failure: location
// "terminateProcess"; ErrorCall "terminateProcess with OpenExtHandle should not happen on POSIX.".
void terminateProcess(const ProcessHandle& ph);
// The process id while the child has not been reaped.
[[nodiscard]] std::optional<platform::ProcessID> getPid(const ProcessHandle& ph);
// The calling process's id.
[[nodiscard]] platform::ProcessID getCurrentPid();
// Gives a child up: `terminateProcess`, the input handle closed (a broken pipe ignored), the
// output handles closed, the child's share of interrupt delegation ended, and a thread left
// behind that reaps the child whenever it ends; returns at once.
void cleanupProcess(const Spawned& s);

// Whether e is the failure of writing to (or closing) a pipe whose reader has gone: kind
// "resource vanished" with errno EPIPE.
[[nodiscard]] bool isBrokenPipe(const platform::IOException& e) noexcept;
// act() with a broken pipe's failure dropped; every other exception passes. The calling thread
// holds SIGPIPE back while act runs (and drops the one a broken pipe raised), so that writing to
// a child that has gone fails with EPIPE instead of ending the process.
template <class F>
void ignoringBrokenPipe(F&& act);

// ---- Capturing output ------------------------------------------------------------------------

// Runs the child with standard input and output as pipes ("readCreateProcess"), writes the input
// (encoded in the locale encoding) and closes it while another thread drains the output, waits,
// and returns the output decoded. Failure on a failing exit, after the child was reaped:
// location "readCreateProcess: command args (exit n)", as `callProcess`. The error stream is as
// cp says (a `CreatePipe` there is made, and neither drained nor closed).
[[nodiscard]] platform::String readCreateProcess(const CreateProcess& cp,
                                                 const platform::String& input);
[[nodiscard]] platform::String readProcess(const FilePath& program,
                                           const std::vector<platform::String>& args,
                                           const platform::String& input);
// As `readCreateProcess` with all three streams as pipes, both outputs drained at once (each by
// a thread of its own, so a child filling both pipes never blocks), and the exit code returned
// whatever it is ("readCreateProcessWithExitCode").
[[nodiscard]] std::tuple<platform::ExitCode, platform::String, platform::String>
readCreateProcessWithExitCode(const CreateProcess& cp, const platform::String& input);
[[nodiscard]] std::tuple<platform::ExitCode, platform::String, platform::String>
readProcessWithExitCode(const FilePath& program, const std::vector<platform::String>& args,
                        const platform::String& input);

// ---------------------------------------------------------------------------------------------

namespace detail {

// The spawn of `createProcess_` under the name, masked; action(in, out, err, handle) in the
// caller's masking state; on an exception `cleanupProcess` and the same exception again. No
// clean-up on a normal return: the actions wait for the child themselves.
template <class F>
decltype(auto) withNamedCreateProcess(const platform::String& name, const CreateProcess& cp,
                                      F&& action) {
  return platform::mask([&](platform::Restore restore) -> decltype(auto) {
    Spawned s = system_process_internals::createProcess_(name, cp);
    try {
      return restore([&]() -> decltype(auto) { return std::apply(action, s); });
    } catch (...) {
      cleanupProcess(s);
      throw;
    }
  });
}

// Raises the failure of a runner whose child exited with code n: kind "failed", location name
// ": " command, each argument after a blank as a string literal, " (exit " n ")".
[[noreturn]] void raiseProcessFailure(const platform::String& name, const platform::String& command,
                                      const std::vector<platform::String>& args, platform::Int n);

// Runs work() on a new thread (in the caller's masking state) and body(await) on this one; await()
// waits for work to finish and raises its exception, if any. When body raises, the thread is
// killed and body's exception goes on.
template <class W, class B>
decltype(auto) forkAndAwait(W work, B&& body) {
  platform::MVar<std::exception_ptr> done = platform::newEmptyMVar<std::exception_ptr>();
  return platform::mask([&](platform::Restore restore) -> decltype(auto) {
    platform::ThreadId t = platform::forkIO([done, restore, work = std::move(work)]() mutable {
      std::exception_ptr outcome;
      try {
        restore(work);
      } catch (...) {
        outcome = std::current_exception();
      }
      platform::putMVar(done, outcome);
    });
    auto await = [done] {
      std::exception_ptr outcome = platform::takeMVar(done);
      if (outcome) std::rethrow_exception(outcome);
    };
    try {
      return restore([&]() -> decltype(auto) { return std::forward<B>(body)(await); });
    } catch (...) {
      platform::killThread(t);
      throw;
    }
  });
}

// Holds SIGPIPE back in the calling thread for its lifetime; a SIGPIPE raised meanwhile (a write
// to a pipe without a reader) is dropped at the end, one that was pending before is kept.
class HoldSigpipe {
 public:
  HoldSigpipe() noexcept;
  ~HoldSigpipe();
  HoldSigpipe(const HoldSigpipe&) = delete;
  HoldSigpipe& operator=(const HoldSigpipe&) = delete;

 private:
  bool wasBlocked_;
  bool wasPending_;
};

// Reads the handle to its end, decoding the bytes with the locale encoding.
[[nodiscard]] platform::String drainText(const platform::Handle& h);

// The exit code of a status from the native wait: 0 success, n a failure with n.
[[nodiscard]] inline platform::ExitCode exitCodeOf(int code) {
  return code == 0 ? platform::ExitSuccess : platform::ExitFailure(code);
}

}  // namespace detail

template <class F>
void ignoringBrokenPipe(F&& act) {
  detail::HoldSigpipe hold;
  try {
    std::forward<F>(act)();
  } catch (const platform::IOException& e) {
    if (!isBrokenPipe(e)) throw;
  }
}

template <class F>
decltype(auto) withCreateProcess(const CreateProcess& cp, F&& action) {
  return platform::mask([&](platform::Restore restore) -> decltype(auto) {
    Spawned s = createProcess(cp);
    using R = decltype(std::apply(action, s));
    auto guarded = [&]() -> R {
      try {
        return restore([&]() -> R { return std::apply(action, s); });
      } catch (...) {
        cleanupProcess(s);
        throw;
      }
    };
    if constexpr (std::is_void_v<R>) {
      guarded();
      cleanupProcess(s);
    } else {
      R r = guarded();
      cleanupProcess(s);
      return r;
    }
  });
}

}  // namespace foundry::system_process
