// Users and terminals: print who this process runs as and its groups, then open a
// pseudo-terminal, put its slave in raw mode, and echo a line through it (written at the
// master, read at the slave, written back, read at the master).
#include <poll.h>
#include <unistd.h>

#include <string>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

#include "System/Posix/Terminal.hpp"
#include "System/Posix/User.hpp"

namespace foundry {
namespace t = system_posix_terminal;
namespace u = system_posix_user;
using platform::String;

namespace {
String number(platform::Word32 n) { return platform::show(n); }

// What arrives on fd within a second, up to n bytes.
std::string readUpTo(platform::Fd fd, std::size_t n) {
  std::string got;
  char buf[128];
  pollfd p{fd.value, POLLIN, 0};
  while (got.size() < n && ::poll(&p, 1, 1000) == 1) {
    ssize_t k = ::read(fd.value, buf, sizeof buf);
    if (k <= 0) break;
    got.append(buf, static_cast<std::size_t>(k));
  }
  return got;
}
}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  // Who we are: the effective user's entry, through the character face (one character a byte).
  u::UserEntry me = u::getUserEntryForID(u::getEffectiveUserID());
  platform::putStrLn(U"user:    " + u::userName(me) + U" (uid " + number(u::userID(me)) + U", home " +
                     u::homeDirectory(me) + U")");
  platform::putStrLn(U"entry:   " + platform::show(me));
  String groups = u::groupName(u::getGroupEntryForID(u::getEffectiveGroupID()));
  for (platform::GroupID g : u::getGroups()) {
    try {
      groups += U" " + u::groupName(u::getGroupEntryForID(g));
    } catch (const platform::IOException&) {
      groups += U" " + number(g);  // a group without an entry
    }
  }
  platform::putStrLn(U"groups:  " + groups);
  try {
    platform::putStrLn(U"login:   " + u::getLoginName());
  } catch (const platform::IOException& e) {
    platform::putStrLn(U"login:   none (" + platform::show(e) + U")");
  }

  // A pseudo-terminal whose slave is put in raw mode: no line editing, no echo, no signals, no
  // CR/LF translation, every byte as soon as it comes.
  auto [master, slave] = t::openPseudoTerminal();
  platform::putStrLn(U"pty:     " + t::getSlaveTerminalName(master));
  t::TerminalAttributes attrs = t::getTerminalAttributes(slave);
  for (t::TerminalMode m : {t::ProcessInput, t::EnableEcho, t::KeyboardInterrupts, t::ExtendedFunctions,
                            t::MapCRtoLF, t::StartStopOutput, t::ProcessOutput})
    attrs = t::withoutMode(attrs, m);
  attrs = t::withTime(t::withMinInput(attrs, 1), 0);
  t::setTerminalAttributes(slave, attrs, t::Immediately);
  t::TerminalAttributes now = t::getTerminalAttributes(slave);
  platform::putStrLn(U"raw:     echo " + String(t::terminalMode(t::EnableEcho, now) ? U"on" : U"off") +
                     U", canonical " + String(t::terminalMode(t::ProcessInput, now) ? U"on" : U"off") +
                     U", speed " + platform::show(t::outputSpeed(now)));

  // Echo a line: the master writes it, the slave reads it and writes it back.
  const std::string line = "hello, terminal\r";
  if (::write(master.value, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  std::string atSlave = readUpTo(slave, line.size());
  if (::write(slave.value, atSlave.data(), atSlave.size()) != static_cast<ssize_t>(atSlave.size())) return 1;
  std::string atMaster = readUpTo(master, line.size());
  platform::putStrLn(U"echoed:  " + platform::show(String(atMaster.begin(), atMaster.end())));
  ::close(master.value);
  ::close(slave.value);
  return atMaster == line ? 0 : 1;
}
