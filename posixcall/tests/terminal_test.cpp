// A real pseudo-terminal from `openPseudoTerminal`: its names in the three flavours, settings
// applied and compared with stty(1), data through master and slave in raw and canonical mode,
// and the line-control calls, whose effects are seen from the other end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "System/Posix/Terminal.hpp"
#include "System/Posix/Terminal/ByteString.hpp"
#include "System/Posix/Terminal/PosixString.hpp"
#include "posix_fixture.hpp"
#include "tty_fixture.hpp"

namespace foundry::terminal_test {

namespace t = system_posix_terminal;
namespace tb = system_posix_terminal_bytestring;
namespace tp = system_posix_terminal_posixstring;
using platform::Fd;
using posix_fixture::expectErrnoRecord;
using posix_fixture::ioErrorOf;
using tty_fixture::Pty;
using tty_fixture::readFor;
using tty_fixture::sttySettings;
using tty_fixture::writeAll;

TEST(OpenPseudoTerminal, TwoTerminalsWhoseNamesAgree) {
  Pty pty;
  EXPECT_NE(pty.master.value, pty.slave.value);
  EXPECT_TRUE(t::queryTerminal(pty.master));
  EXPECT_TRUE(t::queryTerminal(pty.slave));
  EXPECT_EQ(pty.slaveName.rfind("/dev/pts/", 0), 0u) << pty.slaveName;
  // The slave's name through the master, and the slave's own, in each flavour.
  EXPECT_EQ(platform::utf8(t::getTerminalName(pty.slave)), pty.slaveName);
  EXPECT_EQ(tb::getSlaveTerminalName(pty.master).toString(), pty.slaveName);
  EXPECT_EQ(tb::getTerminalName(pty.slave).toString(), pty.slaveName);
  EXPECT_EQ(tp::getSlaveTerminalName(pty.master), posix_fixture::posixPath(pty.slaveName));
  EXPECT_EQ(tp::getTerminalName(pty.slave), posix_fixture::posixPath(pty.slaveName));
  // The device is the slave itself.
  struct stat byName {}, byFd {};
  ASSERT_EQ(::stat(pty.slaveName.c_str(), &byName), 0);
  ASSERT_EQ(::fstat(pty.slave.value, &byFd), 0);
  EXPECT_EQ(byName.st_rdev, byFd.st_rdev);
  EXPECT_EQ(t::getControllingTerminalName(), U"/dev/tty");
  EXPECT_EQ(tb::getControllingTerminalName().toString(), "/dev/tty");
  EXPECT_EQ(tp::getControllingTerminalName(), posix_fixture::posixPath("/dev/tty"));
}

TEST(TerminalNames, AreTheCallersOwnOnEveryThread) {
  // Two pairs named at once on many threads: each thread gets its own pair's names.
  Pty a, b;
  std::atomic<int> wrong{0};
  auto names = [&](const Pty& p) {
    for (int k = 0; k < 2000; ++k) {
      try {
        if (tb::getTerminalName(p.slave).toString() != p.slaveName) ++wrong;
        if (tb::getSlaveTerminalName(p.master).toString() != p.slaveName) ++wrong;
      } catch (const platform::IOException&) {
        ++wrong;
      }
    }
  };
  std::thread x(names, std::cref(a)), y(names, std::cref(b)), z(names, std::cref(a));
  names(b);
  x.join();
  y.join();
  z.join();
  EXPECT_EQ(wrong, 0);
}

TEST(TerminalNames, FailOnDescriptorsOfNoTerminal) {
  posix_fixture::TempDir dir;
  posix_fixture::writeFile(dir / "file", "x");
  int fd = ::open((dir / "file").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(t::getTerminalName(Fd{fd})); }), ENOTTY,
                    U"getTerminalName", std::nullopt);
  EXPECT_EQ(platform::show(ioErrorOf([&] { static_cast<void>(tb::getTerminalName(Fd{fd})); })),
            U"getTerminalName: illegal operation (Inappropriate ioctl for device)");
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(tp::getSlaveTerminalName(Fd{fd})); }), ENOTTY,
                    U"getSlaveTerminalName", std::nullopt);
  EXPECT_FALSE(t::queryTerminal(Fd{fd}));
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(t::getTerminalAttributes(Fd{fd})); }), ENOTTY,
                    U"getTerminalAttributes", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { t::sendBreak(Fd{fd}, 0); }), ENOTTY, U"sendBreak", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { t::drainOutput(Fd{fd}); }), ENOTTY, U"drainOutput", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { t::discardData(Fd{fd}, t::BothQueues); }), ENOTTY, U"discardData",
                    std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { t::controlFlow(Fd{fd}, t::RestartOutput); }), ENOTTY, U"controlFlow",
                    std::nullopt);
  ::close(fd);
  // A closed descriptor is no terminal, and asking raises nothing.
  EXPECT_FALSE(t::queryTerminal(Fd{fd}));
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(t::getTerminalName(Fd{fd})); }), EBADF,
                    U"getTerminalName", std::nullopt);
}

TEST(SetTerminalAttributes, RawModeSpeedsAndCharactersAsSttySeesThem) {
  Pty pty;
  const t::TerminalAttributes a = t::getTerminalAttributes(pty.slave);
  t::TerminalAttributes raw = a;
  for (t::TerminalMode m : {t::ProcessInput, t::EnableEcho, t::KeyboardInterrupts, t::ExtendedFunctions,
                            t::MapCRtoLF, t::StartStopOutput, t::ProcessOutput, t::InterruptOnBreak})
    raw = t::withoutMode(raw, m);
  // (A pseudo-terminal keeps 8 bits a character and no parity whatever it is told.)
  raw = t::withMode(t::withMode(raw, t::TwoStopBits), t::IgnoreBreak);
  raw = t::withTime(t::withMinInput(raw, 1), 5);
  raw = t::withCC(t::withCC(raw, {t::Interrupt, U'\x18'}), {t::Kill, U'\x0b'});
  raw = t::withoutCC(raw, t::Quit);
  raw = t::withOutputSpeed(t::withInputSpeed(raw, t::B9600_), t::B9600_);
  t::setTerminalAttributes(pty.slave, raw, t::WhenFlushed);

  t::TerminalAttributes back = t::getTerminalAttributes(pty.slave);
  EXPECT_FALSE(t::terminalMode(t::ProcessInput, back));
  EXPECT_FALSE(t::terminalMode(t::EnableEcho, back));
  EXPECT_TRUE(t::terminalMode(t::TwoStopBits, back));
  EXPECT_EQ(t::bitsPerByte(back), 8);
  EXPECT_EQ(t::minInput(back), 1);
  EXPECT_EQ(t::inputTime(back), 5);
  EXPECT_EQ(t::controlChar(back, t::Interrupt), platform::Maybe<platform::Char>(U'\x18'));
  EXPECT_EQ(t::controlChar(back, t::Quit), std::nullopt);
  EXPECT_EQ(t::outputSpeed(back), t::B9600_);

  std::map<std::string, std::string> stty = sttySettings(pty.slaveName);
  for (const char* off : {"icanon", "echo", "isig", "iexten", "icrnl", "ixon", "opost", "brkint"})
    EXPECT_EQ(stty[off], "off") << off;
  for (const char* on : {"cstopb", "ignbrk", "cs8"}) EXPECT_EQ(stty[on], "on") << on;
  EXPECT_EQ(stty["min"], "1");
  EXPECT_EQ(stty["time"], "5");
  EXPECT_EQ(stty["intr"], "^X");
  EXPECT_EQ(stty["kill"], "^K");
  EXPECT_EQ(stty["quit"], "<undef>");
  EXPECT_EQ(stty.count("speed") ? stty["speed"] : stty["ospeed"], "9600");
  // What stty reports of the other settings is what the value says.
  struct Row {
    const char* flag;
    t::TerminalMode mode;
  };
  for (Row r : {Row{"parenb", t::EnableParity}, Row{"parodd", t::OddParity}, Row{"hupcl", t::HangupOnClose},
                Row{"cread", t::ReadEnable}, Row{"clocal", t::LocalMode}, Row{"ignpar", t::IgnoreParityErrors},
                Row{"parmrk", t::MarkParityErrors}, Row{"inpck", t::CheckParity}, Row{"istrip", t::StripHighBit},
                Row{"inlcr", t::MapLFtoCR}, Row{"igncr", t::IgnoreCR}, Row{"ixoff", t::StartStopInput},
                Row{"ixany", t::RestartOnAny}, Row{"ocrnl", t::OutputMapCRtoLF}, Row{"onlcr", t::MapLFtoCRLF},
                Row{"onocr", t::NoCRAtColumnZero}, Row{"onlret", t::ReturnMeansLF}, Row{"echoe", t::EchoErase},
                Row{"echok", t::EchoKill}, Row{"echonl", t::EchoLF}, Row{"noflsh", t::NoFlushOnInterrupt},
                Row{"tostop", t::BackgroundWriteInterrupt}})
    EXPECT_EQ(stty[r.flag], t::terminalMode(r.mode, back) ? "on" : "off") << r.flag;
  // And the characters left alone.
  EXPECT_EQ(stty["eof"], "^D");
  EXPECT_EQ(stty["erase"], "^?");
  EXPECT_EQ(stty["start"], "^Q");
  EXPECT_EQ(stty["stop"], "^S");
  EXPECT_EQ(stty["susp"], "^Z");
  EXPECT_EQ(stty["eol"], "<undef>");
  EXPECT_EQ(t::controlChar(back, t::EndOfFile), platform::Maybe<platform::Char>(U'\x04'));

  // Set by stty, read by the value.
  ASSERT_TRUE(posix_fixture::commandOutput("stty -F " + pty.slaveName + " 19200 eof ^B -cstopb").has_value());
  t::TerminalAttributes bySttY = t::getTerminalAttributes(pty.slave);
  EXPECT_EQ(t::outputSpeed(bySttY), t::B19200_);
  EXPECT_EQ(t::controlChar(bySttY, t::EndOfFile), platform::Maybe<platform::Char>(U'\x02'));
  EXPECT_FALSE(t::terminalMode(t::TwoStopBits, bySttY));
  // The value read first is as it was.
  EXPECT_TRUE(t::terminalMode(t::ProcessInput, a));
}

TEST(PseudoTerminal, DataThroughMasterAndSlave) {
  Pty pty;
  const t::TerminalAttributes cooked = t::getTerminalAttributes(pty.slave);
  // Canonical mode: the slave reads a line once it is complete; the master sees its echo, the
  // line feed sent as CR LF.
  writeAll(pty.master, "hel");
  EXPECT_FALSE(tty_fixture::readable(pty.slave, 100));
  writeAll(pty.master, "lo\n");
  EXPECT_EQ(readFor(pty.slave, 6), "hello\n");
  EXPECT_EQ(readFor(pty.master, 7), "hello\r\n");
  // Raw mode: every byte as it comes, CR kept, no echo, output unprocessed.
  t::TerminalAttributes raw = cooked;
  for (t::TerminalMode m : {t::ProcessInput, t::EnableEcho, t::MapCRtoLF, t::ProcessOutput, t::KeyboardInterrupts})
    raw = t::withoutMode(raw, m);
  t::setTerminalAttributes(pty.slave, t::withTime(t::withMinInput(raw, 1), 0), t::Immediately);
  writeAll(pty.master, "a\rb\x03");
  EXPECT_EQ(readFor(pty.slave, 4), "a\rb\x03");
  EXPECT_FALSE(tty_fixture::readable(pty.master, 100));  // no echo
  writeAll(pty.slave, "ok\n");
  EXPECT_EQ(readFor(pty.master, 3), "ok\n");
  // Back to the settings read first.
  t::setTerminalAttributes(pty.slave, cooked, t::WhenDrained);
  writeAll(pty.slave, "x\n");
  EXPECT_EQ(readFor(pty.master, 3), "x\r\n");
}

TEST(LineControl, FlowAndFlushSeenFromTheMaster) {
  Pty pty;
  t::TerminalAttributes raw = t::withoutMode(t::withoutMode(t::getTerminalAttributes(pty.slave), t::ProcessInput),
                                             t::EnableEcho);
  t::setTerminalAttributes(pty.slave, raw, t::Immediately);
  // Output suspended: a write to the slave waits until it is restarted.
  t::controlFlow(pty.slave, t::SuspendOutput);
  std::thread writer([&] { writeAll(pty.slave, "q"); });
  EXPECT_FALSE(tty_fixture::readable(pty.master, 100));
  t::controlFlow(pty.slave, t::RestartOutput);
  EXPECT_EQ(readFor(pty.master, 1), "q");
  writer.join();
  // The stop and start characters sent to the other end.
  t::controlFlow(pty.slave, t::TransmitStop);
  EXPECT_EQ(readFor(pty.master, 1), "\x13");
  t::controlFlow(pty.slave, t::TransmitStart);
  EXPECT_EQ(readFor(pty.master, 1), "\x11");
  // Input discarded: what the master wrote is gone.
  writeAll(pty.master, "gone");
  ASSERT_TRUE(tty_fixture::readable(pty.slave, 1000));
  t::discardData(pty.slave, t::InputQueue);
  EXPECT_FALSE(tty_fixture::readable(pty.slave, 100));
  writeAll(pty.master, "gone");
  ASSERT_TRUE(tty_fixture::readable(pty.slave, 1000));
  t::discardData(pty.slave, t::BothQueues);
  EXPECT_FALSE(tty_fixture::readable(pty.slave, 100));
  t::discardData(pty.slave, t::OutputQueue);
  t::drainOutput(pty.slave);
  t::sendBreak(pty.slave, 0);
  t::sendBreak(pty.slave, platform::Int{1} << 32);  // passes 0
}

TEST(TerminalProcessGroup, OfTheControllingTerminal) {
  Pty pty;
  // Not this process's controlling terminal.
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(t::getTerminalProcessGroupID(pty.slave)); }), ENOTTY,
                    U"getTerminalProcessGroupID", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { t::setTerminalProcessGroupID(pty.slave, ::getpgrp()); }), ENOTTY,
                    U"setTerminalProcessGroupID", std::nullopt);
  // A child in a session of its own makes it its controlling terminal by opening it.
  int code = posix_fixture::inChild([&] {
    if (::setsid() == -1) return 2;
    int fd = ::open(pty.slaveName.c_str(), O_RDWR);
    if (fd < 0) return 3;
    if (t::getTerminalProcessGroupID(Fd{fd}) != ::getpgrp()) return 4;
    t::setTerminalProcessGroupID(Fd{fd}, ::getpgrp());
    if (t::getTerminalProcessGroupID(pty.slave) != ::getpgrp()) return 5;
    return t::getControllingTerminalName() == U"/dev/tty" ? 0 : 6;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace foundry::terminal_test
