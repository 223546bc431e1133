#include "System/Process.hpp"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <platform/system/environment.hpp>

#include "System/Posix/Process/Common.hpp"
#include "cbits/runProcess.h"

namespace system_process {

using platform::ExitCode;
using platform::Handle;
using platform::String;
using system_process_common::ProcessHandle__;

// ---- Descriptions ------------------------------------------------------------------------------

namespace {
CreateProcess described(CmdSpec cmd) {
  return CreateProcess{std::move(cmd), std::nullopt, std::nullopt, Inherit,      Inherit,
                       Inherit,        false,        false,        false,        false,
                       false,          false,        std::nullopt, std::nullopt, false};
}
}  // namespace

CreateProcess proc(FilePath program, std::vector<String> args) {
  return described(CmdSpec::RawCommand(std::move(program), std::move(args)));
}

CreateProcess shell(String line) { return described(CmdSpec::ShellCommand(std::move(line))); }

// ---- Waiting and termination -------------------------------------------------------------------

namespace {

// Puts unit back into a lock cell on every exit (the cell is empty while held, so the put
// neither waits nor raises).
struct PutBack {
  const platform::MVar<platform::Unit>& lock;
  ~PutBack() { (void)platform::tryPutMVar(lock, platform::unit); }
};

// Waits until the child has ended (an interruptible point) and reaps it: its code.
int reap(platform::ProcessID pid) {
  bool waited = true;
  try {
    platform::threadWaitProcess(pid);
  } catch (const platform::IOException&) {
    // No descriptor for the child (one reaped elsewhere, or none to spare): the wait below
    // answers, interruptibly.
    waited = false;
  }
  for (;;) {
    int code = 0;
    long r = waited ? ::waitForProcess(pid, &code) : platform::interruptibleCall([&]() -> long {
      return ::waitForProcess(pid, &code);
    });
    if (r == 0) return code;
    int err = errno;
    if (err != EINTR) throw platform::errnoToIOError(U"waitForProcess", err);
  }
}

// Stores the code of a child this thread reaped, unless another wait stored one first; the code
// in force and whether this call closed the handle.
std::pair<ExitCode, bool> closeHandle(const ProcessHandle& ph, ExitCode e) {
  return system_process_common::modifyProcessHandle(
      ph,
      [&](const ProcessHandle__& state) -> std::pair<ProcessHandle__, std::pair<ExitCode, bool>> {
        switch (state.kind()) {
          case ProcessHandle__::Kind::ClosedHandle:
            return {state, {state.exitCode(), false}};
          case ProcessHandle__::Kind::OpenExtHandle:
            throw platform::userError(U"waitForProcess(OpenExtHandle): this cannot happen");
          case ProcessHandle__::Kind::OpenHandle:
            break;
        }
        return {ProcessHandle__::ClosedHandle(e), {e, true}};
      });
}

ProcessHandle__ readState(const ProcessHandle& ph) {
  return system_process_common::withProcessHandle(ph, [](const ProcessHandle__& s) { return s; });
}

}  // namespace

ExitCode waitForProcess(const ProcessHandle& ph) {
  return platform::mask([&](platform::Restore restore) {
    platform::takeMVar(ph.waitpidLock);
    PutBack put{ph.waitpidLock};
    return restore([&]() -> ExitCode {
      ProcessHandle__ state = readState(ph);
      if (state.kind() == ProcessHandle__::Kind::ClosedHandle) return state.exitCode();
      if (state.kind() == ProcessHandle__::Kind::OpenExtHandle) return platform::ExitFailure(-1);
      ExitCode e = detail::exitCodeOf(reap(state.phdlProcessHandle()));
      auto [result, closed] = closeHandle(ph, e);
      if (closed && ph.takeDelegation()) system_process_posix::endDelegateControlC(result);
      return result;
    });
  });
}

std::optional<ExitCode> getProcessExitCode(const ProcessHandle& ph) {
  return platform::mask([&](platform::Restore restore) -> std::optional<ExitCode> {
    if (!platform::tryTakeMVar(ph.waitpidLock)) return std::nullopt;
    PutBack put{ph.waitpidLock};
    return restore([&]() -> std::optional<ExitCode> {
      auto [result, closed] = system_process_common::modifyProcessHandle(
          ph,
          [](const ProcessHandle__& state)
              -> std::pair<ProcessHandle__, std::pair<std::optional<ExitCode>, bool>> {
            if (state.kind() == ProcessHandle__::Kind::ClosedHandle)
              return {state, {state.exitCode(), false}};
            for (;;) {
              int code = 0;
              int r = ::getProcessExitCode(state.phdlProcessHandle(), &code);
              if (r == 0) return {state, {std::nullopt, false}};
              if (r == 1) {
                ExitCode e = detail::exitCodeOf(code);
                return {ProcessHandle__::ClosedHandle(e), {e, true}};
              }
              int err = errno;
              if (err != EINTR) throw platform::errnoToIOError(U"getProcessExitCode", err);
            }
          });
      if (closed && ph.takeDelegation()) system_process_posix::endDelegateControlC(*result);
      return result;
    });
  });
}

void terminateProcess(const ProcessHandle& ph) {
  system_process_common::withProcessHandle(ph, [](const ProcessHandle__& state) {
    switch (state.kind()) {
      case ProcessHandle__::Kind::ClosedHandle:
        return;
      case ProcessHandle__::Kind::OpenExtHandle:
        throw platform::ErrorCall(
            U"terminateProcess with OpenExtHandle should not happen on POSIX.");
      case ProcessHandle__::Kind::OpenHandle:
        break;
    }
    while (::terminateProcess(state.phdlProcessHandle()) == 0) {
      int err = errno;
      if (err != EINTR) throw platform::errnoToIOError(U"terminateProcess", err);
    }
  });
}

std::optional<platform::ProcessID> getPid(const ProcessHandle& ph) {
  ProcessHandle__ state = platform::readMVar(ph.phandle);
  if (state.kind() != ProcessHandle__::Kind::OpenHandle) return std::nullopt;
  return state.phdlProcessHandle();
}

platform::ProcessID getCurrentPid() { return system_posix_process_common::getProcessID(); }

detail::HoldSigpipe::HoldSigpipe() noexcept {
  sigset_t pipe, old, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigpending(&pending);
  wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  wasBlocked_ = sigismember(&old, SIGPIPE) == 1;
}

detail::HoldSigpipe::~HoldSigpipe() {
  sigset_t pipe, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigpending(&pending);
  if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
    timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == -1 && errno == EINTR) {
    }
  }
  if (!wasBlocked_) pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

bool isBrokenPipe(const platform::IOException& e) noexcept {
  return e.ioe_type() == platform::IOErrorType::ResourceVanished && e.ioe_errno() == EPIPE;
}

void cleanupProcess(const Spawned& s) {
  const auto& [in, out, err, ph] = s;
  terminateProcess(ph);
  if (in) ignoringBrokenPipe([&] { platform::hClose(*in); });
  if (out) platform::hClose(*out);
  if (err) platform::hClose(*err);
  if (ph.takeDelegation()) system_process_posix::stopDelegateControlC();
  // The background wait ends no delegation and raises no user interrupt.
  ProcessHandle quiet = ph;
  quiet.mb_delegate_ctlc = false;
  platform::forkIO([quiet] { (void)waitForProcess(quiet); });
}

// ---- Runners ---------------------------------------------------------------------------------

namespace {

void maybeClose(const std::optional<Handle>& h) {
  if (h && *h != platform::stdin_() && *h != platform::stdout_() && *h != platform::stderr_())
    platform::hClose(*h);
}

void maybeCloseStd(const StdStream& s) {
  if (s.kind() == StdStream::Kind::UseHandle) maybeClose(s.handle());
}

CreateProcess delegating(CreateProcess cp) {
  cp.delegate_ctlc = true;
  return cp;
}

ProcessHandle spawnOnly(const String& name, const CreateProcess& cp) {
  return std::get<3>(system_process_internals::createProcess_(name, cp));
}

void callAndCheck(const String& name, const CreateProcess& cp, const String& command,
                  const std::vector<String>& args) {
  ExitCode e = detail::withNamedCreateProcess(
      name, cp, [](const auto&, const auto&, const auto&, const ProcessHandle& ph) {
        return waitForProcess(ph);
      });
  if (!e.isSuccess()) detail::raiseProcessFailure(name, command, args, e.code());
}

std::tuple<Handle, Handle, Handle, ProcessHandle> interactive(const String& name,
                                                              CreateProcess cp) {
  cp.std_in = CreatePipe;
  cp.std_out = CreatePipe;
  cp.std_err = CreatePipe;
  auto [in, out, err, ph] = system_process_internals::createProcess_(name, cp);
  return {*in, *out, *err, ph};
}

}  // namespace

Spawned createProcess(const CreateProcess& cp) {
  Spawned s = system_process_internals::createProcess_(U"createProcess", cp);
  maybeCloseStd(cp.std_in);
  maybeCloseStd(cp.std_out);
  maybeCloseStd(cp.std_err);
  return s;
}

ProcessHandle spawnProcess(const FilePath& program, const std::vector<String>& args) {
  return spawnOnly(U"spawnProcess", proc(program, args));
}

ProcessHandle spawnCommand(const String& line) { return spawnOnly(U"spawnCommand", shell(line)); }

void callProcess(const FilePath& program, const std::vector<String>& args) {
  callAndCheck(U"callProcess", delegating(proc(program, args)), program, args);
}

void callCommand(const String& line) {
  callAndCheck(U"callCommand", delegating(shell(line)), line, {});
}

ExitCode system(const String& line) {
  if (line.empty()) {
    throw platform::IOException(std::nullopt, platform::IOErrorType::InvalidArgument, U"system",
                                U"null command", std::nullopt, std::nullopt);
  }
  return waitForProcess(spawnOnly(U"system", delegating(shell(line))));
}

ExitCode rawSystem(const FilePath& program, const std::vector<String>& args) {
  return waitForProcess(spawnOnly(U"rawSystem", delegating(proc(program, args))));
}

ProcessHandle runCommand(const String& line) { return spawnOnly(U"runCommand", shell(line)); }

ProcessHandle runProcess(const FilePath& program, const std::vector<String>& args,
                         const std::optional<FilePath>& cwd, const std::optional<Environment>& env,
                         const std::optional<Handle>& in, const std::optional<Handle>& out,
                         const std::optional<Handle>& err) {
  auto mbToStd = [](const std::optional<Handle>& h) { return h ? UseHandle(*h) : Inherit; };
  CreateProcess cp = proc(program, args);
  cp.cwd = cwd;
  cp.env = env;
  cp.std_in = mbToStd(in);
  cp.std_out = mbToStd(out);
  cp.std_err = mbToStd(err);
  ProcessHandle ph = spawnOnly(U"runProcess", cp);
  maybeClose(in);
  maybeClose(out);
  maybeClose(err);
  return ph;
}

std::tuple<Handle, Handle, Handle, ProcessHandle> runInteractiveProcess(
    const FilePath& program, const std::vector<String>& args, const std::optional<FilePath>& cwd,
    const std::optional<Environment>& env) {
  CreateProcess cp = proc(program, args);
  cp.cwd = cwd;
  cp.env = env;
  return interactive(U"runInteractiveProcess", std::move(cp));
}

std::tuple<Handle, Handle, Handle, ProcessHandle> runInteractiveCommand(const String& line) {
  return interactive(U"runInteractiveCommand", shell(line));
}

String showCommandForUser(const FilePath& program, const std::vector<String>& args) {
  String out = system_process_internals::translate(program);
  for (const String& a : args) {
    out.push_back(U' ');
    out += system_process_internals::translate(a);
  }
  return out;
}

void detail::raiseProcessFailure(const String& name, const String& command,
                                 const std::vector<String>& args, platform::Int n) {
  String location = name;
  location += U": ";
  location += command;
  for (const String& a : args) {
    location.push_back(U' ');
    platform::showsPrec(0, a, location);
  }
  location += U" (exit ";
  platform::showsPrec(0, n, location);
  location.push_back(U')');
  throw platform::IOException(std::nullopt, platform::IOErrorType::OtherError, std::move(location),
                              U"", std::nullopt, std::nullopt);
}

// ---- Capturing output ------------------------------------------------------------------------

namespace {

// Where the bytes [0, n) may be cut so that no UTF-8 sequence is split: before a lead byte among
// the last three whose sequence would need more bytes than follow it. A lead byte always starts a
// sequence, so decoding the two parts apart gives what decoding the whole gives.
std::size_t safeCut(const unsigned char* p, std::size_t n) {
  for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
    unsigned char b = p[n - k];
    if ((b & 0xC0) == 0x80) continue;
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return len > k ? n - k : n;
  }
  return n;
}

}  // namespace

String detail::drainText(const Handle& h) {
  // Decoded text is kept in pieces and joined at the end into one string of the exact size, each
  // piece freed once copied, so the memory held stays near the result's own.
  constexpr std::size_t kRead = 64 * 1024;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::unique_ptr<unsigned char[]> buf(new unsigned char[kRead + 4]);
  std::vector<String> pieces;
  std::size_t total = 0;
  String current;
  std::size_t carry = 0;
  for (;;) {
    platform::Int n = platform::hGetBuf(h, buf.get() + carry, static_cast<platform::Int>(kRead));
    std::size_t have = carry + static_cast<std::size_t>(n);
    bool end = static_cast<std::size_t>(n) < kRead;
    std::size_t cut = end ? have : safeCut(buf.get(), have);
    platform::localeDecodeAppend(std::string_view(reinterpret_cast<const char*>(buf.get()), cut),
                                 current);
    carry = have - cut;
    std::memmove(buf.get(), buf.get() + cut, carry);
    if (current.size() >= kPiece) {
      total += current.size();
      pieces.push_back(std::move(current));
      current = String();
    }
    if (end) break;
  }
  if (pieces.empty()) return current;
  String out;
  out.reserve(total + current.size());
  for (String& piece : pieces) {
    out += piece;
    String().swap(piece);
  }
  out += current;
  return out;
}

namespace {

// The command and the arguments of a description, as a failure names them.
std::pair<String, std::vector<String>> commandOf(const CmdSpec& c) {
  if (c.kind() == CmdSpec::Kind::ShellCommand) return {c.command(), {}};
  return {c.command(), c.arguments()};
}

// Writes the input and closes the handle, a broken pipe ignored.
void feed(const Handle& in, const String& input) {
  if (!input.empty()) ignoringBrokenPipe([&] { platform::hPutStr(in, input); });
  ignoringBrokenPipe([&] { platform::hClose(in); });
}

}  // namespace

String readCreateProcess(const CreateProcess& cp, const String& input) {
  CreateProcess c = cp;
  c.std_in = CreatePipe;
  c.std_out = CreatePipe;
  auto [code, output] = detail::withNamedCreateProcess(
      U"readCreateProcess", c,
      [&](const std::optional<Handle>& in, const std::optional<Handle>& out, const auto&,
          const ProcessHandle& ph) {
        auto text = std::make_shared<String>();
        Handle o = *out;
        detail::forkAndAwait([o, text] { *text = detail::drainText(o); },
                             [&](const auto& await) {
                               feed(*in, input);
                               await();
                               platform::hClose(o);
                             });
        ExitCode e = waitForProcess(ph);
        return std::pair<ExitCode, String>(e, std::move(*text));
      });
  if (!code.isSuccess()) {
    auto [command, args] = commandOf(cp.cmdspec);
    detail::raiseProcessFailure(U"readCreateProcess", command, args, code.code());
  }
  return std::move(output);
}

String readProcess(const FilePath& program, const std::vector<String>& args, const String& input) {
  return readCreateProcess(proc(program, args), input);
}

std::tuple<ExitCode, String, String> readCreateProcessWithExitCode(const CreateProcess& cp,
                                                                   const String& input) {
  CreateProcess c = cp;
  c.std_in = CreatePipe;
  c.std_out = CreatePipe;
  c.std_err = CreatePipe;
  return detail::withNamedCreateProcess(
      U"readCreateProcessWithExitCode", c,
      [&](const std::optional<Handle>& in, const std::optional<Handle>& out,
          const std::optional<Handle>& err, const ProcessHandle& ph) {
        auto outText = std::make_shared<String>();
        auto errText = std::make_shared<String>();
        Handle o = *out;
        Handle r = *err;
        detail::forkAndAwait([o, outText] { *outText = detail::drainText(o); },
                             [&](const auto& awaitOut) {
                               detail::forkAndAwait(
                                   [r, errText] { *errText = detail::drainText(r); },
                                   [&](const auto& awaitErr) {
                                     feed(*in, input);
                                     awaitOut();
                                     awaitErr();
                                     platform::hClose(o);
                                     platform::hClose(r);
                                   });
                             });
        ExitCode e = waitForProcess(ph);
        return std::tuple<ExitCode, String, String>(e, std::move(*outText), std::move(*errText));
      });
}

std::tuple<ExitCode, String, String> readProcessWithExitCode(const FilePath& program,
                                                             const std::vector<String>& args,
                                                             const String& input) {
  return readCreateProcessWithExitCode(proc(program, args), input);
}

}  // namespace system_process
