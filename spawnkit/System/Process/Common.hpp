// System.Process.Common
//
// The description of a child process (`CreateProcess`: what it runs, `CmdSpec`, and what its
// standard streams are connected to, `StdStream`), the handle of a started child
// (`ProcessHandle` over its state `ProcessHandle__`), the result of a spawn (`ProcRetHandles`),
// and the moves between standard streams, the spawner's stream codes and the platform's handles.
//
//   #include "System/Process.hpp"
//   namespace c = foundry::system_process_common;
//   namespace platform = foundry::platform;
//   c::CreateProcess cp = foundry::system_process::proc(U"ls", {U"-l"});
//   cp.std_out = c::CreatePipe;
//   platform::show(cp.cmdspec);                  // U"RawCommand \"ls\" [\"-l\"]"
//   c::mbFd(U"createProcess", c::fd_stdout, cp.std_out);   // -1: a pipe is made
//   c::fromString(U"echo hi") == c::CmdSpec::ShellCommand(U"echo hi");   // true
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>
#include <platform/system/exit.hpp>
#include <platform/system/handle.hpp>
#include <platform/system/mvar.hpp>

namespace foundry {
namespace system_process_common {

// A path as the runners take it: a character string.
using FilePath = platform::String;

// What a child runs: a line for the shell ("/bin/sh" "-c" line), or a program (looked up along
// PATH when its name holds no slash) with exactly these arguments. Equality compares the
// constructor and the fields.
class CmdSpec {
 public:
  enum class Kind { ShellCommand, RawCommand };

  [[nodiscard]] static CmdSpec ShellCommand(platform::String line) {
    return CmdSpec(Kind::ShellCommand, std::move(line), {});
  }
  [[nodiscard]] static CmdSpec RawCommand(FilePath program, std::vector<platform::String> args) {
    return CmdSpec(Kind::RawCommand, std::move(program), std::move(args));
  }

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The shell line of a `ShellCommand`, the program of a `RawCommand`.
  [[nodiscard]] const platform::String& command() const noexcept { return text_; }
  // The arguments of a `RawCommand` (none for a `ShellCommand`).
  [[nodiscard]] const std::vector<platform::String>& arguments() const noexcept { return args_; }

  friend bool operator==(const CmdSpec&, const CmdSpec&) = default;

 private:
  CmdSpec(Kind k, platform::String text, std::vector<platform::String> args)
      : kind_(k), text_(std::move(text)), args_(std::move(args)) {}
  Kind kind_;
  platform::String text_;
  std::vector<platform::String> args_;
};
inline CmdSpec ShellCommand(platform::String line) {
  return CmdSpec::ShellCommand(std::move(line));
}
inline CmdSpec RawCommand(FilePath program, std::vector<platform::String> args) {
  return CmdSpec::RawCommand(std::move(program), std::move(args));
}

// A string standing for a command: always the `ShellCommand` of it.
[[nodiscard]] inline CmdSpec fromString(platform::String s) { return ShellCommand(std::move(s)); }

// What one standard stream of the child is: the parent's own (`Inherit`), a handle's descriptor
// (`UseHandle`), a new pipe whose other end the parent gets (`CreatePipe`), or closed
// (`NoStream`). Two `UseHandle` streams are equal when they hold the same handle.
class StdStream {
 public:
  enum class Kind { Inherit, UseHandle, CreatePipe, NoStream };

  [[nodiscard]] static constexpr StdStream Inherit() {
    return StdStream(Kind::Inherit, std::nullopt);
  }
  [[nodiscard]] static StdStream UseHandle(platform::Handle h) {
    return StdStream(Kind::UseHandle, std::move(h));
  }
  [[nodiscard]] static constexpr StdStream CreatePipe() {
    return StdStream(Kind::CreatePipe, std::nullopt);
  }
  [[nodiscard]] static constexpr StdStream NoStream() {
    return StdStream(Kind::NoStream, std::nullopt);
  }

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The handle of a `UseHandle`. Failure: `RecSelError` naming "handle" for the others.
  [[nodiscard]] const platform::Handle& handle() const;

  friend bool operator==(const StdStream&, const StdStream&) = default;

 private:
  constexpr StdStream(Kind k, std::optional<platform::Handle> h)
      : kind_(k), handle_(std::move(h)) {}
  Kind kind_;
  std::optional<platform::Handle> handle_;
};
inline constexpr StdStream Inherit = StdStream::Inherit();
inline constexpr StdStream CreatePipe = StdStream::CreatePipe();
inline constexpr StdStream NoStream = StdStream::NoStream();
inline StdStream UseHandle(platform::Handle h) { return StdStream::UseHandle(std::move(h)); }

// The description of a child, fields in their order (the order of the display form, of equality
// and of positional construction). `proc` and `shell` (System/Process.hpp) fill the defaults.
struct CreateProcess {
  CmdSpec cmdspec;
  // The child's working directory; nothing: the parent's.
  std::optional<FilePath> cwd;
  // The child's whole environment, entries "name=value"; nothing: the parent's. A name that is
  // empty or holds '=' is refused before the spawn (kind invalid argument).
  std::optional<std::vector<std::pair<platform::String, platform::String>>> env;
  StdStream std_in;
  StdStream std_out;
  StdStream std_err;
  // Close every descriptor from 3 up in the child.
  bool close_fds;
  // A new process group whose id is the child's.
  bool create_group;
  // While the child runs the parent ignores SIGINT and SIGQUIT; a child dying of either makes
  // the wait that reaps it raise the user interrupt.
  bool delegate_ctlc;
  // No effect on this platform.
  bool detach_console;
  // No effect on this platform.
  bool create_new_console;
  // A new session.
  bool new_session;
  // The child's group id; with `child_user` and no group, the user's primary group.
  std::optional<platform::GroupID> child_group;
  // The child's user id, with that user's supplementary groups.
  std::optional<platform::UserID> child_user;
  // Not consulted on this platform.
  bool use_process_jobs;

  friend bool operator==(const CreateProcess&, const CreateProcess&) = default;
};

// ---- Started children ------------------------------------------------------------------------

// The state of a child: not reaped (`OpenHandle` with its id), tracked with a job
// (`OpenExtHandle`, which nothing on this platform makes), or reaped (`ClosedHandle` with its exit
// code, final).
class ProcessHandle__ {
 public:
  enum class Kind { OpenHandle, OpenExtHandle, ClosedHandle };

  [[nodiscard]] static ProcessHandle__ OpenHandle(platform::ProcessID pid) {
    return ProcessHandle__(Kind::OpenHandle, pid, 0, platform::ExitSuccess);
  }
  [[nodiscard]] static ProcessHandle__ OpenExtHandle(platform::ProcessID pid,
                                                     platform::ProcessID job) {
    return ProcessHandle__(Kind::OpenExtHandle, pid, job, platform::ExitSuccess);
  }
  [[nodiscard]] static ProcessHandle__ ClosedHandle(platform::ExitCode code) {
    return ProcessHandle__(Kind::ClosedHandle, 0, 0, code);
  }

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The process id. Failure on `ClosedHandle`: `RecSelError` "phdlProcessHandle".
  [[nodiscard]] platform::ProcessID phdlProcessHandle() const;
  // The job. Failure on anything but `OpenExtHandle`: `RecSelError` "phdlJobHandle".
  [[nodiscard]] platform::ProcessID phdlJobHandle() const;
  // The exit code of a `ClosedHandle`. Failure on the others: `RecSelError` "exitCode".
  [[nodiscard]] platform::ExitCode exitCode() const;

 private:
  ProcessHandle__(Kind k, platform::ProcessID pid, platform::ProcessID job, platform::ExitCode c)
      : kind_(k), pid_(pid), job_(job), code_(c) {}
  Kind kind_;
  platform::ProcessID pid_;
  platform::ProcessID job_;
  platform::ExitCode code_;
};

// A started child. Copies share the two cells: `phandle`, the state, read and changed only
// through `withProcessHandle` and `modifyProcessHandle`, and `waitpidLock`, full while no thread
// reaps the child. Nothing is released when a handle goes away. A delegating child's share of the
// interrupt delegation is ended once: by the wait or poll that reaps it, or by `cleanupProcess`,
// whichever comes first; `delegation_owed`, shared by the copies (and made by
// `mkProcessHandle`), is true until then. A handle made without it ends the delegation at each of
// them.
//
// Thread-safety: any number of threads may use one handle (System/Process.hpp says how the
// waits share it).
struct ProcessHandle {
  platform::MVar<ProcessHandle__> phandle;
  bool mb_delegate_ctlc;
  platform::MVar<platform::Unit> waitpidLock;
  std::shared_ptr<std::atomic<bool>> delegation_owed = nullptr;

  // Whether the caller is the one to end this child's share of the delegation (false for a child
  // that does not delegate, and for every caller after the first).
  [[nodiscard]] bool takeDelegation() const noexcept {
    if (!mb_delegate_ctlc) return false;
    return delegation_owed == nullptr || delegation_owed->exchange(false);
  }
};

// The result of a spawn: the parent's pipe ends (present for the streams that were
// `CreatePipe`) and the child's handle.
struct ProcRetHandles {
  std::optional<platform::Handle> hStdInput;
  std::optional<platform::Handle> hStdOutput;
  std::optional<platform::Handle> hStdError;
  ProcessHandle procHandle;
};

// The parent's own descriptors that `Inherit` passes on.
inline constexpr int fd_stdin = 0;
inline constexpr int fd_stdout = 1;
inline constexpr int fd_stderr = 2;

// f(state) with the state taken for the duration (other accesses to the handle wait) and put
// back unchanged, also when f raises; f runs in the caller's masking state.
template <class F>
auto withProcessHandle(const ProcessHandle& ph, F&& f);

// f(state) gives (new state, result): the new state goes in the cell and the result is
// returned; when f raises the old state goes back.
template <class F>
auto modifyProcessHandle(const ProcessHandle& ph, F&& f);

// The spawner's code for a stream: the parent's descriptor `std` for `Inherit`, -1 for
// `CreatePipe`, -2 for `NoStream`, and for `UseHandle` the handle's descriptor, switched to
// blocking mode under the handle's lock (the handle stays open). Failure: a closed handle raises
// "handle is closed" at location fun.
[[nodiscard]] int mbFd(const platform::String& fun, int std, const StdStream& stream);

// A handle over the pipe end `fd` for a `CreatePipe` stream; nothing for the others.
[[nodiscard]] std::optional<platform::Handle> mbPipe(const StdStream& stream, int fd,
                                                     platform::IOMode mode);

// A handle over the descriptor, in non-blocking mode, named "fd:" and its number, open for the
// direction of mode.
[[nodiscard]] platform::Handle pfdToHandle(int fd, platform::IOMode mode);

// act() with every `IOException` that leaves it given path as its file name; any other exception
// passes unchanged.
template <class F>
decltype(auto) withLocatorException(const FilePath& path, F&& act) {
  try {
    return std::forward<F>(act)();
  } catch (const platform::IOException& e) {
    throw e.withFilename(path);
  }
}

// ---------------------------------------------------------------------------------------------

template <class F>
auto withProcessHandle(const ProcessHandle& ph, F&& f) {
  return platform::mask([&](platform::Restore restore) {
    ProcessHandle__ state = platform::takeMVar(ph.phandle);
    try {
      if constexpr (std::is_void_v<decltype(f(std::as_const(state)))>) {
        restore([&] { f(std::as_const(state)); });
        platform::putMVar(ph.phandle, std::move(state));
      } else {
        auto r = restore([&] { return f(std::as_const(state)); });
        platform::putMVar(ph.phandle, std::move(state));
        return r;
      }
    } catch (...) {
      platform::putMVar(ph.phandle, state);
      throw;
    }
  });
}

template <class F>
auto modifyProcessHandle(const ProcessHandle& ph, F&& f) {
  return platform::modifyMVar(ph.phandle, std::forward<F>(f));
}

}  // namespace system_process_common

namespace platform {
// "ShellCommand \"echo hi\"", "RawCommand \"ls\" [\"-l\"]", in parentheses at precedence 11.
template <>
struct Show<system_process_common::CmdSpec> {
  static void showsPrec(int d, const system_process_common::CmdSpec& c, String& out);
};
// "Inherit", "UseHandle {handle: <stdout>}", "CreatePipe", "NoStream".
template <>
struct Show<system_process_common::StdStream> {
  static void showsPrec(int d, const system_process_common::StdStream& s, String& out);
};
// "CreateProcess {cmdspec = ..., cwd = Nothing, ..., use_process_jobs = False}".
template <>
struct Show<system_process_common::CreateProcess> {
  static void showsPrec(int d, const system_process_common::CreateProcess& c, String& out);
};
}  // namespace platform
}  // namespace foundry
