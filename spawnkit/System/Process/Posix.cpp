/*
 * Turns a process description into a running child and hands back its pipe ends and handle. A
 * spawn encodes its strings into one buffer, derives the argv and environment arrays from it, then
 * calls the native spawner while holding a process-wide lock. Children that delegate the interrupt
 * and quit keys are counted in a second shared cell: the first count makes the parent ignore both
 * keys and the last restores the handlers, so each start needs one matching stop. Pipe creation,
 * group interrupts and shell quoting stand apart from that path.
 */
#include "System/Process/Posix.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <platform/core/exception.hpp>
#include <platform/core/unicode_alnum.hpp>
#include <platform/system/thread.hpp>
#include <platform/text/fsencoding.hpp>

#include "System/OsPath/Encoding/Internal/Hidden.hpp"
#include "System/Posix/Process/Common.hpp"
#include "System/Posix/Signals.hpp"
#include "cbits/runProcess.h"

namespace foundry::system_process_posix {

using platform::String;
using system_process_common::CmdSpec;
using system_process_common::ProcessHandle__;
namespace signals = system_posix_signals;

ProcessHandle mkProcessHandle(platform::ProcessID pid, bool delegating) {
  // The flag in the last field is allocated only for a delegating child and is shared by copies of
  // the handle; for other children the pointer is null, so test it before use.
  return ProcessHandle{platform::newMVar(ProcessHandle__::OpenHandle(pid)), delegating,
                       platform::newMVar(platform::unit),
                       delegating ? std::make_shared<std::atomic<bool>>(true) : nullptr};
}

void closePHANDLE(platform::ProcessID) {}

const platform::MVar<platform::Unit>& runInteractiveProcess_lock() {
  // Allocated once and never freed, so a thread that spawns while static objects are being
  // destroyed still finds a live lock.
  static const auto* lock = new platform::MVar<platform::Unit>(platform::newMVar(platform::unit));
  return *lock;
}

// ---- Marshalling -------------------------------------------------------------------------------

namespace detail {

namespace {

bool fsIsUtf8() {
  std::shared_ptr<const platform::TextEncoding> e = platform::getFileSystemEncoding();
  std::u32string_view name = e->textEncodingName;
  // A name with a suffix after "UTF-8//" counts too; the comparison is case-sensitive, and any
  // other name sends the text through the general encoder.
  return name == U"UTF-8" || name.starts_with(U"UTF-8//");
}

[[noreturn]] void raiseInvalid(String description, const String& location) {
  throw platform::IOException(std::nullopt, platform::IOErrorType::InvalidArgument, location,
                              std::move(description), std::nullopt, std::nullopt);
}

[[noreturn]] void raiseNul(const char32_t* what, const String& location) {
  String description = what;
  description += U" contains a NUL character";
  raiseInvalid(std::move(description), location);
}

// Appends s encoded with the file-system encoding (ASCII copied as it is under UTF-8).
void appendEncoded(std::string& out, const String& s) {
  // Or-ing the characters together tests them all at once: a single one at 0x80 or above leaves a
  // high bit set, so U+00E9 anywhere rules out the byte-for-byte copy. An empty string gives 0 and
  // appends nothing.
  char32_t any = 0;
  for (char32_t c : s) any |= c;
  if (any < 0x80 && fsIsUtf8()) {
    for (char32_t c : s) out.push_back(static_cast<char>(c));
    return;
  }
  system_ospath_encoding_internal_hidden::withLocatorPosix(
      s, [&](auto cs) { out.append(cs.first, static_cast<std::size_t>(cs.second)); });
}

}  // namespace

void CStrings::add(const String& s, const char32_t* what, const String& location) {
  std::size_t start = bytes_.size();
  appendEncoded(bytes_, s);
  // The scan begins at start because the terminators of earlier strings are NULs as well. On a hit
  // the buffer is cut back, so bytes_ and ends_ still describe the same whole strings when the
  // exception leaves.
  if (std::memchr(bytes_.data() + start, 0, bytes_.size() - start) != nullptr) {
    bytes_.resize(start);
    raiseNul(what, location);
  }
  bytes_.push_back('\0');
  // Each end lies one past the terminator and is therefore the start of the next string. Adding
  // "ls" and "-l" gives ends 3 and 6, so string 1 begins at offset 3.
  ends_.push_back(bytes_.size());
}

void CStrings::addEntry(const String& name, const String& value, const String& location) {
  std::size_t start = bytes_.size();
  appendEncoded(bytes_, name);
  // Marks where the name stops, before the separator goes in, so that the '=' check below covers
  // the name alone. Name "A" with value "b=c" passes and is stored as "A=b=c".
  const std::size_t nameEnd = bytes_.size();
  bytes_.push_back('=');
  appendEncoded(bytes_, value);
  if (std::memchr(bytes_.data() + start, 0, bytes_.size() - start) != nullptr) {
    bytes_.resize(start);
    raiseNul(U"environment entry", location);
  }
  // A name no variable can have, as setenv refuses it: the child would see the entry "=value",
  // or take the part after the name's '=' for the start of the value.
  if (nameEnd == start) {
    bytes_.resize(start);
    raiseInvalid(U"environment name is empty", location);
  }
  if (std::memchr(bytes_.data() + start, '=', nameEnd - start) != nullptr) {
    bytes_.resize(start);
    raiseInvalid(U"environment name contains '='", location);
  }
  bytes_.push_back('\0');
  ends_.push_back(bytes_.size());
}

char* const* CStrings::array(std::size_t first) {
  // The same vector is refilled on each call, so a later call overwrites the array an earlier one
  // returned; a caller that needs two arrays at once must copy the first.
  pointers_.clear();
  std::size_t begin = first == 0 ? 0 : ends_[first - 1];
  for (std::size_t i = first; i < ends_.size(); ++i) {
    pointers_.push_back(bytes_.data() + begin);
    begin = ends_[i];
  }
  pointers_.push_back(nullptr);
  return pointers_.data();
}

const char* CStrings::at(std::size_t i) noexcept {
  return bytes_.data() + (i == 0 ? 0 : ends_[i - 1]);
}

}  // namespace detail

// ---- Interrupt delegation --------------------------------------------------------------------

namespace {

// The handlers of the two keys in force before the first delegation, put back after the last:
// posixcall's, which keep its table's entries (a `Catch` with its action), and the kernel's whole
// records, which keep a disposition installed with a bare sigaction (its handler, flags and mask),
// of which the table knows nothing.
struct SavedHandlers {
  signals::Handler interrupt;
  signals::Handler quit;
  struct sigaction interruptRecord {};
  struct sigaction quitRecord {};
};

// Installs `Ignore` for sig through posixcall, keeping its handler and the kernel's record.
signals::Handler ignoreKeeping(int sig, struct sigaction& record) {
  (void)::sigaction(sig, nullptr, &record);
  // The kernel's record has to be read before this call, which replaces the disposition it
  // describes.
  return signals::installHandler(sig, signals::Ignore{});
}

// Puts back what `ignoreKeeping` kept: posixcall's handler (its table entry), then the record.
void putBack(int sig, const signals::Handler& h, const struct sigaction& record) {
  (void)signals::installHandler(sig, h);
  (void)::sigaction(sig, &record, nullptr);
}

struct Delegation {
  // At least 1 while a Delegation exists: the state with no delegating child is the empty
  // optional, not a count of 0.
  platform::Int count;
  // Shared so that every new count carries the same record forward without copying the handlers.
  std::shared_ptr<const SavedHandlers> saved;
};

const platform::MVar<std::optional<Delegation>>& runInteractiveProcess_delegate_ctlc() {
  static const auto* cell =
      new platform::MVar<std::optional<Delegation>>(platform::newMVar(std::optional<Delegation>()));
  return *cell;
}

}  // namespace

void startDelegateControlC() {
  // The handlers are changed inside the cell's update, so two threads starting at once cannot both
  // act as the first.
  platform::modifyMVar_(runInteractiveProcess_delegate_ctlc(),
                        [](const std::optional<Delegation>& d) -> std::optional<Delegation> {
                          if (!d) {
                            auto saved = std::make_shared<SavedHandlers>();
                            saved->interrupt =
                                ignoreKeeping(signals::keyboardSignal, saved->interruptRecord);
                            saved->quit =
                                ignoreKeeping(signals::keyboardTermination, saved->quitRecord);
                            return Delegation{1, std::move(saved)};
                          }
                          // Nothing is saved again here: the handlers in force are now the
                          // ignoring ones, and keeping those would lose the originals. Two starts
                          // and two stops count 1, 2, 1, then empty, and only the last step
                          // restores.
                          return Delegation{d->count + 1, d->saved};
                        });
}

void stopDelegateControlC() {
  platform::modifyMVar_(runInteractiveProcess_delegate_ctlc(),
                        [](const std::optional<Delegation>& d) -> std::optional<Delegation> {
                          if (!d) return std::nullopt;
                          if (d->count == 1) {
                            putBack(signals::keyboardSignal, d->saved->interrupt,
                                    d->saved->interruptRecord);
                            putBack(signals::keyboardTermination, d->saved->quit,
                                    d->saved->quitRecord);
                            return std::nullopt;
                          }
                          return Delegation{d->count - 1, d->saved};
                        });
}

void endDelegateControlC(platform::ExitCode code) {
  // Runs before any throw, so the count drops and, for the last child, the handlers are back by
  // the time the exception reaches the caller.
  stopDelegateControlC();
  if (code.isSuccess()) return;
  // A death by signal arrives as a negative code, so -2 becomes 2 and matches the interrupt key.
  // An ordinary exit code of 1 becomes -1 and matches neither.
  auto signal = static_cast<platform::Int32>(-code.code());
  if (signal == signals::keyboardSignal || signal == signals::keyboardTermination)
    throw platform::userInterrupt();
}

platform::Int detail::delegationCount() {
  std::optional<Delegation> d = platform::readMVar(runInteractiveProcess_delegate_ctlc());
  return d ? d->count : 0;
}

// ---- Spawning ----------------------------------------------------------------------------------

ProcRetHandles createProcess_Internal(const String& fun, const CreateProcess& cp) {
  // A shell line becomes the three arguments "/bin/sh", "-c" and the line itself, kept as one
  // string for the shell to split.
  const bool shellLine = cp.cmdspec.kind() == CmdSpec::Kind::ShellCommand;
  const String program = shellLine ? String(U"/bin/sh") : cp.cmdspec.command();
  return system_process_common::withLocatorException(program, [&]() -> ProcRetHandles {
    detail::CStrings strings;
    strings.add(program, U"program", fun);
    if (shellLine) {
      strings.add(U"-c", U"argument", fun);
      strings.add(cp.cmdspec.command(), U"argument", fun);
    } else {
      for (const String& a : cp.cmdspec.arguments()) strings.add(a, U"argument", fun);
    }
    // Taken before the working directory and environment join the same buffer, so it counts the
    // program and its arguments only. For "ls" with "-l", a directory and one variable, argc is 2,
    // the directory is string 2 and the environment starts at 3; without a directory it starts at
    // 2.
    const std::size_t argc = strings.count();
    if (cp.cwd) strings.add(*cp.cwd, U"working directory", fun);
    if (cp.env)
      for (const auto& [name, value] : *cp.env) strings.addEntry(name, value, fun);
    // The arrays are built once every string is in (adding may move the bytes).
    std::vector<char*> argv(strings.array(), strings.array() + argc);
    // argv is a separate copy, cut at argc and terminated here, because building envp below
    // refills the array inside strings.
    argv.push_back(nullptr);
    const char* cwd = cp.cwd ? strings.at(argc) : nullptr;
    // An environment that is present but empty yields an array holding just the terminator, which
    // differs from the null pointer passed when none was given.
    char* const* envp = cp.env ? strings.array(argc + (cp.cwd ? 1 : 0)) : nullptr;
    // The 0 is only a filler: the spawner gets a pointer to the value when one was given and null
    // otherwise, so an explicit 0 remains distinct from no request.
    platform::GroupID group = cp.child_group.value_or(0);
    platform::UserID user = cp.child_user.value_or(0);

    const int fdIn = system_process_common::mbFd(fun, system_process_common::fd_stdin, cp.std_in);
    const int fdOut =
        system_process_common::mbFd(fun, system_process_common::fd_stdout, cp.std_out);
    const int fdErr =
        system_process_common::mbFd(fun, system_process_common::fd_stderr, cp.std_err);
    const int flags = (cp.close_fds ? FOUNDRY_RUN_PROCESS_IN_CLOSE_FDS : 0) |
                      (cp.create_group ? FOUNDRY_RUN_PROCESS_IN_NEW_GROUP : 0) |
                      (cp.detach_console ? FOUNDRY_RUN_PROCESS_DETACHED : 0) |
                      (cp.new_session ? FOUNDRY_RUN_PROCESS_NEW_SESSION : 0) |
                      (cp.create_new_console ? FOUNDRY_RUN_PROCESS_NEW_CONSOLE : 0) |
                      (cp.delegate_ctlc ? FOUNDRY_RESET_INT_QUIT_HANDLERS : 0);

    // Comes before the spawn so that the parent already ignores the keys when the child begins to
    // run. A failed wait for the lock and a failed spawn each take the count back.
    if (cp.delegate_ctlc) startDelegateControlC();
    // Masked from the lock to the result: no asynchronous exception can come between a started
    // child and the handles that the caller gets for it.
    return platform::mask_([&]() -> ProcRetHandles {
      const auto& lock = runInteractiveProcess_lock();
      try {
        // Waiting on an empty MVar can be interrupted even while masked, hence the catch: the lock
        // is not held at that point, so only the delegation needs undoing.
        platform::takeMVar(lock);
      } catch (...) {
        if (cp.delegate_ctlc) stopDelegateControlC();
        throw;
      }
      int pin = -1, pout = -1, perr = -1;
      const char* failed = nullptr;
      int pid = ::foundry_runInteractiveProcess(argv.data(), cwd, envp, fdIn, fdOut, fdErr, &pin, &pout,
                                        &perr, cp.child_group ? &group : nullptr,
                                        cp.child_user ? &user : nullptr, flags, &failed);
      // Copied at once, since releasing the lock may itself change errno.
      int err = errno;
      // Released before the result is examined, so a failed spawn cannot leave the lock empty and
      // block later ones.
      platform::putMVar(lock, platform::unit);
      if (pid == -1) {
        String location = fun;
        location += U": ";
        // A null step adds nothing after the colon. The cast to unsigned char stops a byte of 0x80
        // or more from being sign-extended into a huge character where char is signed.
        for (const char* p = failed != nullptr ? failed : ""; *p; ++p)
          location.push_back(static_cast<unsigned char>(*p));
        if (cp.delegate_ctlc) stopDelegateControlC();
        throw platform::errnoToIOError(std::move(location), err);
      }
      // Modes are the parent's side of each pipe: it writes what the child reads as input, and
      // reads the child's output and errors.
      ProcRetHandles r{system_process_common::mbPipe(cp.std_in, pin, platform::IOMode::WriteMode),
                       system_process_common::mbPipe(cp.std_out, pout, platform::IOMode::ReadMode),
                       system_process_common::mbPipe(cp.std_err, perr, platform::IOMode::ReadMode),
                       mkProcessHandle(pid, cp.delegate_ctlc)};
      return r;
    });
  });
}

// ---- Pipes, group interrupts, quoting --------------------------------------------------------

std::pair<platform::Fd, platform::Fd> createPipeInternalFd() {
  int p[2];
  // pipe2 sets close-on-exec as it creates the descriptors; a separate fcntl would leave a gap in
  // which another thread's fork and exec could inherit them.
  if (::pipe2(p, O_CLOEXEC) != 0) platform::throwErrno(U"createPipe");
  return {platform::Fd{p[0]}, platform::Fd{p[1]}};
}

std::pair<platform::Handle, platform::Handle> createPipeInternal() {
  auto [r, w] = createPipeInternalFd();
  platform::Handle read = platform::fdToHandle(r);
  platform::Handle write = platform::fdToHandle(w);
  return {read, write};
}

void interruptProcessGroupOfInternal(const ProcessHandle& ph) {
  system_process_common::withProcessHandle(ph, [](const ProcessHandle__& state) {
    // Once a child is reaped the kernel may give its pid to an unrelated process, so only an open
    // handle may be used to look up a group.
    if (state.kind() != ProcessHandle__::Kind::OpenHandle) return;
    platform::ProcessGroupID group =
        system_posix_process_common::getProcessGroupIDOf(state.phdlProcessHandle());
    signals::signalProcessGroup(signals::sigINT, group);
  });
}

String translateInternal(const String& word) {
  // Returned unquoted, an empty word would vanish from the command line instead of being passed as
  // an empty argument.
  if (word.empty()) return U"''";
  auto safe = [](char32_t c) {
    return platform::isAlphaNum(c) || c == U'-' || c == U'_' || c == U'.' || c == U',' || c == U'/';
  };
  bool allSafe = true;
  for (char32_t c : word) allSafe = allSafe && safe(c);
  if (allSafe) return word;
  String out = U"'";
  for (char32_t c : word) {
    if (c == U'\'') {
      // Nothing can be escaped between apostrophes, so the quoted run is closed, an escaped
      // apostrophe written, and a new run opened. Everything else, such as "$" or a backslash, is
      // literal inside the run and is copied as it is.
      out += U"'\\''";
    } else {
      out.push_back(c);
    }
  }
  out.push_back(U'\'');
  return out;
}

}  // namespace foundry::system_process_posix
