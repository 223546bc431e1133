/*
 * Translates between raw wait statuses and ProcessStatus values, and renders the latter as text.
 * decipherWaitStatus takes a status apart, while waitStatusOfChildSignal goes the other way and
 * packs a SIGCHLD code and value into the same bit layout, so its result can be fed to the
 * decoder.
 */
#include "System/Posix/Process/Internals.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <optional>

#include <platform/core/exception.hpp>

#include "cbits/posix_helpers.h"

namespace foundry {
namespace system_posix_process_internals {

ProcessStatus decipherWaitStatus(int status) {
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    return Exited{code == 0 ? platform::ExitSuccess : platform::ExitFailure(code)};
  }
  if (WIFSIGNALED(status)) return Terminated{WTERMSIG(status), WCOREDUMP(status) != 0};
  // For example, 0x137f has 0x7f in its low byte, which marks a stop, and 0x13 above it, giving
  // Stopped{19}.
  if (WIFSTOPPED(status)) return Stopped{WSTOPSIG(status)};
  throw platform::IOException(std::nullopt, platform::IOErrorType::IllegalOperation, U"waitStatus",
                              U"", std::nullopt, std::nullopt);
}

int c_execvpe(const char* path, char* const argv[], char* const envp[]) {
  return foundry_posix_execvpe(path, argv, envp);
}

namespace detail {
int waitStatusOfChildSignal(int code, int status) noexcept {
  switch (code) {
    case CLD_EXITED:
      // Exit code 7 becomes 0x0700, whose low 7 bits of 0 mark a normal exit. The mask keeps the
      // code within bits 8 to 15.
      return (status & 0xff) << 8;
    case CLD_KILLED:
      return status & 0x7f;
    case CLD_DUMPED:
      // Bit 7 is the core flag, so the signal is cut to 7 bits first and cannot set it by itself.
      return (status & 0x7f) | 0x80;
    case CLD_STOPPED:
    case CLD_TRAPPED:
      return ((status & 0xff) << 8) | 0x7f;
    default:  // CLD_CONTINUED
      return 0xffff;
  }
}
}  // namespace detail

}  // namespace system_posix_process_internals

namespace platform {

void Show<system_posix_process_internals::ProcessStatus>::showsPrec(
    int d, const system_posix_process_internals::ProcessStatus& s, String& out) {
  namespace pi = system_posix_process_internals;
  // The constructor name binds like function application, at precedence 10, so parentheses appear
  // only when the value is itself an argument.
  showParen(d >= 11, out, [&] {
    if (const auto* e = std::get_if<pi::Exited>(&s)) {
      out += U"Exited ";
      platform::showsPrec(11, e->exitCode, out);
    } else if (const auto* t = std::get_if<pi::Terminated>(&s)) {
      out += U"Terminated ";
      platform::showsPrec(11, t->signal, out);
      out += t->coreDumped ? U" True" : U" False";
    } else {
      out += U"Stopped ";
      platform::showsPrec(11, std::get<pi::Stopped>(s).signal, out);
    }
  });
}

}  // namespace platform
}  // namespace foundry
