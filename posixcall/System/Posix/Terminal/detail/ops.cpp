#include "System/Posix/Terminal/detail/ops.hpp"

#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <platform/core/exception.hpp>

namespace foundry::posixcall::detail {

namespace {
// A name read by a reentrant call into a buffer of our own (the static buffers of ttyname and
// ptsname are shared by every thread): rc is the call's error number, 0 on success.
template <class Fl, class Call>
typename Fl::Path nameOf(std::u32string_view location, Call call) {
  char buf[PATH_MAX];
  int rc = call(buf, sizeof buf);
  if (rc != 0) throw platform::errnoToIOError(platform::String(location), rc);
  return Fl::fromBytes(buf, ::strnlen(buf, sizeof buf));
}
}  // namespace

template <class Fl>
typename Fl::Path TerminalOps<Fl>::getTerminalName(platform::Fd fd) {
  return nameOf<Fl>(U"getTerminalName", [&](char* buf, std::size_t n) { return ::ttyname_r(fd.value, buf, n); });
}

// ctermid into a buffer of our own as well: with a null one it writes a static buffer.
template <class Fl>
typename Fl::Path TerminalOps<Fl>::getControllingTerminalName() {
  return nameOf<Fl>(U"getControllingTerminalName", [](char* buf, std::size_t) {
    static_assert(L_ctermid <= PATH_MAX);
    return ::ctermid(buf) == nullptr ? errno : 0;
  });
}

template <class Fl>
typename Fl::Path TerminalOps<Fl>::getSlaveTerminalName(platform::Fd fd) {
  return nameOf<Fl>(U"getSlaveTerminalName", [&](char* buf, std::size_t n) {
    int rc = ::ptsname_r(fd.value, buf, n);
    return rc == -1 ? errno : rc;
  });
}

std::pair<platform::Fd, platform::Fd> openPty() {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == -1) {
    int err = errno;
    throw platform::errnoToIOError(U"openPty", err);
  }
  return {platform::Fd{master}, platform::Fd{slave}};
}

template struct TerminalOps<CharFlavour>;
template struct TerminalOps<BytesFlavour>;
template struct TerminalOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
