// System.Posix.Process.Internals
//
// How a child ended or stopped (`ProcessStatus`), decoded from the C library's wait status, and
// the two low-level pieces of executing a program: stopping the runtime's interval timer and the
// searching exec with an explicit environment.
//
//   namespace pi = foundry::system_posix_process_internals;
//   namespace platform = foundry::platform;
//   pi::decipherWaitStatus(3 << 8);              // Exited{ExitFailure 3}
//   pi::decipherWaitStatus(0x80 | 11);           // Terminated{11, true}: core dumped
//   platform::show(pi::ProcessStatus(pi::Stopped{19}));   // U"Stopped 19"
//   pi::decipherWaitStatus(255);                 // IOException "waitStatus: illegal operation"
//
// Values are immutable and may be shared between threads.
#pragma once

#include <compare>
#include <variant>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/system/exit.hpp>

namespace foundry {
namespace system_posix_process_internals {

// A signal number (System.Posix.Signals's `Signal`).
using Signal = int;

// The child ended normally with this exit code (a failure's code is 1..255 when decoded).
struct Exited {
  platform::ExitCode exitCode;
  friend constexpr auto operator<=>(const Exited&, const Exited&) = default;
};
// The child was ended by the signal; `coreDumped` when it wrote a core image.
struct Terminated {
  Signal signal;
  bool coreDumped;
  friend constexpr auto operator<=>(const Terminated&, const Terminated&) = default;
};
// The child was stopped by the signal.
struct Stopped {
  Signal signal;
  friend constexpr auto operator<=>(const Stopped&, const Stopped&) = default;
};

// How a child ended or stopped: one of the three alternatives, which `std::get_if` and
// `std::visit` look into. Equal for the same alternative with equal fields; ordered `Exited`
// before `Terminated` before `Stopped`, then field by field (`ExitSuccess` first, then failures
// by code; signals as numbers; false before true). Shown as "Exited (ExitFailure 3)",
// "Terminated 9 False", "Stopped 19", in parentheses at precedence 11 and above.
class ProcessStatus : public std::variant<Exited, Terminated, Stopped> {
 public:
  using Base = std::variant<Exited, Terminated, Stopped>;
  using Base::Base;
  friend bool operator==(const ProcessStatus& a, const ProcessStatus& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
  friend std::strong_ordering operator<=>(const ProcessStatus& a, const ProcessStatus& b) {
    return static_cast<const Base&>(a) <=> static_cast<const Base&>(b);
  }
};

// Decodes a raw wait status, as waitpid gives it: exited (low 7 bits 0: `ExitSuccess` for code
// 0, else `ExitFailure` of bits 8 to 15), else signalled (low 7 bits neither 0 nor 127: the
// signal and bit 7, the core flag), else stopped (low 8 bits 127: the signal of bits 8 to 15).
// Failure: anything else (255, or the continued status 0xffff) raises the I/O error of kind
// illegal operation located at "waitStatus", with an empty description and no errno.
[[nodiscard]] ProcessStatus decipherWaitStatus(int status);

// Stops the runtime's interval timer before an exec. This runtime keeps no interval timer (its
// threads are the system's own, and nothing it arms survives an exec), so there is nothing to
// stop.
inline void pPrPr_disableITimers() noexcept {}

// execvpe: a search of PATH for the program, run with the explicit environment. Returns only on
// failure, -1 with errno set.
int c_execvpe(const char* path, char* const argv[], char* const envp[]);

namespace detail {
// The wait status that a SIGCHLD delivery stands for, from its si_code and si_status: exited,
// killed, killed with a core, stopped or trapped, or continued (which no `ProcessStatus`
// holds: its status, 0xffff, is undecodable).
[[nodiscard]] int waitStatusOfChildSignal(int code, int status) noexcept;
}  // namespace detail

}  // namespace system_posix_process_internals

namespace platform {
template <>
struct Show<system_posix_process_internals::ProcessStatus> {
  static void showsPrec(int d, const system_posix_process_internals::ProcessStatus& s, String& out);
};
}  // namespace platform
}  // namespace foundry
