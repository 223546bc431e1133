/*
 * Backs the descriptions of children and their states with checked accessors, the translation
 * between streams and descriptors, and the display forms. Before a spawn, `mbFd` turns each stream
 * into a plain number; afterwards `mbPipe` wraps a pipe end in a handle by way of `pfdToHandle`.
 * The two directions set opposite modes: a descriptor meant for the child is made blocking, the
 * parent's own pipe end non-blocking. Accessors raise `RecSelError` when the value's kind lacks
 * the field asked for.
 */
#include "System/Process/Common.hpp"

#include <fcntl.h>

#include <cerrno>

namespace foundry {
namespace system_process_common {

using platform::String;

const platform::Handle& StdStream::handle() const {
  if (!handle_) throw platform::RecSelError(U"handle");
  return *handle_;
}

// A closed state stores 0 as its id, and `kill` or `waitpid` would take 0 to mean the caller's
// process group, so the check must come before any use of the number.
platform::ProcessID ProcessHandle__::phdlProcessHandle() const {
  if (kind_ == Kind::ClosedHandle) throw platform::RecSelError(U"phdlProcessHandle");
  return pid_;
}

platform::ProcessID ProcessHandle__::phdlJobHandle() const {
  if (kind_ != Kind::OpenExtHandle) throw platform::RecSelError(U"phdlJobHandle");
  return job_;
}

// The open states carry `ExitSuccess` as filler; without this check a running child would look
// like one that had succeeded.
platform::ExitCode ProcessHandle__::exitCode() const {
  if (kind_ != Kind::ClosedHandle) throw platform::RecSelError(U"exitCode");
  return code_;
}

namespace {

// Clears or sets O_NONBLOCK; the descriptor's error number, 0 on success.
int setBlocking(int fd, bool blocking) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return errno;
  int want = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
  // The flag belongs to the open file description, so duplicates of the descriptor, in other
  // processes too, see the change. The call is skipped when the mode is already right.
  if (want != flags && ::fcntl(fd, F_SETFL, want) < 0) return errno;
  return 0;
}

}  // namespace

int mbFd(const String& fun, int std, const StdStream& stream) {
  switch (stream.kind()) {
    case StdStream::Kind::Inherit:
      // Real descriptors are never negative, so -1 and -2 cannot collide with one.
      return std;
    case StdStream::Kind::CreatePipe:
      return -1;
    case StdStream::Kind::NoStream:
      return -2;
    case StdStream::Kind::UseHandle:
      break;
  }
  // Every handle of the platform is over a descriptor, so the "handle is not a file descriptor"
  // failure has nothing to act on here.
  int fd = -1;
  // Carries the error number out of the callback, so that the exception is raised only after
  // `withHandleFd` has returned.
  int err = 0;
  platform::withHandleFd(stream.handle(), fun, [&](platform::Fd d) {
    fd = d.value;
    err = setBlocking(fd, true);
  });
  if (err != 0) throw platform::errnoToIOError(fun, err, stream.handle().name());
  // Only the number is returned: it stays meaningful just as long as the stream's handle is open.
  return fd;
}

platform::Handle pfdToHandle(int fd, platform::IOMode mode) {
  if (int err = setBlocking(fd, false)) throw platform::errnoToIOError(U"pfdToHandle", err);
  String name = U"fd:";
  // Appends to the name: descriptor 7 gives "fd:7".
  platform::showsPrec(0, fd, name);
  return platform::fdToHandleNamed(platform::Fd{fd}, std::move(name), mode);
}

std::optional<platform::Handle> mbPipe(const StdStream& stream, int fd, platform::IOMode mode) {
  // For the other kinds `fd` is never looked at, so it need not be valid.
  if (stream.kind() != StdStream::Kind::CreatePipe) return std::nullopt;
  return pfdToHandle(fd, mode);
}

}  // namespace system_process_common

namespace platform {

using system_process_common::CmdSpec;
using system_process_common::CreateProcess;
using system_process_common::StdStream;

void Show<CmdSpec>::showsPrec(int d, const CmdSpec& c, String& out) {
  // Precedence 11 is that of a constructor's argument: at 11 the text is parenthesised, at 0 to 10
  // it is bare.
  showParen(d > 10, out, [&] {
    if (c.kind() == CmdSpec::Kind::ShellCommand) {
      out += U"ShellCommand ";
      platform::showsPrec(11, c.command(), out);
    } else {
      out += U"RawCommand ";
      platform::showsPrec(11, c.command(), out);
      out += U' ';
      platform::showsPrec(11, c.arguments(), out);
    }
  });
}

void Show<StdStream>::showsPrec(int d, const StdStream& s, String& out) {
  switch (s.kind()) {
    case StdStream::Kind::Inherit:
      out += U"Inherit";
      return;
    case StdStream::Kind::CreatePipe:
      out += U"CreatePipe";
      return;
    case StdStream::Kind::NoStream:
      out += U"NoStream";
      return;
    case StdStream::Kind::UseHandle:
      showParen(d > 10, out, [&] {
        out += U"UseHandle ";
        platform::showsPrec(11, s.handle(), out);
      });
      return;
  }
}

void Show<CreateProcess>::showsPrec(int d, const CreateProcess& c, String& out) {
  // Each name passed in brings its own leading comma and equals sign.
  auto flag = [&](const char32_t* name, bool b) {
    out += name;
    out += b ? U"True" : U"False";
  };
  showParen(d > 10, out, [&] {
    out += U"CreateProcess {cmdspec = ";
    // Fields are shown at precedence 0 because commas delimit them, so a `RawCommand` here gets no
    // parentheses.
    platform::showsPrec(0, c.cmdspec, out);
    out += U", cwd = ";
    platform::showsPrec(0, c.cwd, out);
    out += U", env = ";
    platform::showsPrec(0, c.env, out);
    out += U", std_in = ";
    platform::showsPrec(0, c.std_in, out);
    out += U", std_out = ";
    platform::showsPrec(0, c.std_out, out);
    out += U", std_err = ";
    platform::showsPrec(0, c.std_err, out);
    flag(U", close_fds = ", c.close_fds);
    flag(U", create_group = ", c.create_group);
    flag(U", delegate_ctlc = ", c.delegate_ctlc);
    flag(U", detach_console = ", c.detach_console);
    flag(U", create_new_console = ", c.create_new_console);
    flag(U", new_session = ", c.new_session);
    out += U", child_group = ";
    platform::showsPrec(0, c.child_group, out);
    out += U", child_user = ";
    platform::showsPrec(0, c.child_user, out);
    flag(U", use_process_jobs = ", c.use_process_jobs);
    out += U'}';
  });
}

}  // namespace platform
}  // namespace foundry
