// System.Posix.Signals, its numbers and sets: the names against /usr/bin/python3's signal
// module, sets that never change once made, the numbers the C library rejects, the thread's mask
// and its pending signals.
#include <signal.h>
#include <time.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "System/Posix/Signals.hpp"
#include "System/Posix/Signals/Exts.hpp"
#include "posix_fixture.hpp"

namespace foundry::signals_test {

namespace sg = system_posix_signals_exts;
using posix_fixture::commandOutput;
using posix_fixture::expectErrnoRecord;
using posix_fixture::ioErrorOf;

// Every named signal with both its names' values.
struct Named {
  // Looked up as an attribute of Python's signal module, so it must be spelled as Python spells
  // it.
  const char* name;
  sg::Signal shortName;
  sg::Signal longName;
};
// The row order matters: the script prints one value per row, and the values are matched back by
// index. A signal whose value is -1, such as sigINFO, cannot be a row, because the set test asks
// inSignalSet about each one and -1 raises EINVAL.
const Named kNamed[] = {
    {"SIGHUP", sg::sigHUP, sg::lostConnection},
    {"SIGINT", sg::sigINT, sg::keyboardSignal},
    {"SIGQUIT", sg::sigQUIT, sg::keyboardTermination},
    {"SIGILL", sg::sigILL, sg::illegalInstruction},
    {"SIGTRAP", sg::sigTRAP, sg::breakpointTrap},
    {"SIGABRT", sg::sigABRT, sg::internalAbort},
    {"SIGBUS", sg::sigBUS, sg::busError},
    {"SIGFPE", sg::sigFPE, sg::floatingPointException},
    {"SIGKILL", sg::sigKILL, sg::killProcess},
    {"SIGUSR1", sg::sigUSR1, sg::userDefinedSignal1},
    {"SIGSEGV", sg::sigSEGV, sg::segmentationViolation},
    {"SIGUSR2", sg::sigUSR2, sg::userDefinedSignal2},
    {"SIGPIPE", sg::sigPIPE, sg::openEndedPipe},
    {"SIGALRM", sg::sigALRM, sg::realTimeAlarm},
    {"SIGTERM", sg::sigTERM, sg::softwareTermination},
    {"SIGCHLD", sg::sigCHLD, sg::processStatusChanged},
    {"SIGCONT", sg::sigCONT, sg::continueProcess},
    {"SIGSTOP", sg::sigSTOP, sg::softwareStop},
    {"SIGTSTP", sg::sigTSTP, sg::keyboardStop},
    {"SIGTTIN", sg::sigTTIN, sg::backgroundRead},
    {"SIGTTOU", sg::sigTTOU, sg::backgroundWrite},
    {"SIGURG", sg::sigURG, sg::urgentDataAvailable},
    {"SIGXCPU", sg::sigXCPU, sg::cpuTimeLimitExceeded},
    {"SIGXFSZ", sg::sigXFSZ, sg::fileSizeLimitExceeded},
    {"SIGVTALRM", sg::sigVTALRM, sg::virtualTimerExpired},
    {"SIGPROF", sg::sigPROF, sg::profilingTimerExpired},
    {"SIGPOLL", sg::sigPOLL, sg::pollableEvent},
    {"SIGSYS", sg::sigSYS, sg::badSystemCall},
    {"SIGWINCH", sg::sigWINCH, sg::windowChange},
};

// The members among 1..64.
std::vector<int> members(const sg::SignalSet& s) {
  // The range stops at 1 and 64 because inSignalSet raises for 0 and 65. The result is in
  // ascending order, so two sets can be compared as vectors.
  std::vector<int> out;
  for (int k = 1; k <= 64; ++k)
    if (sg::inSignalSet(k, s)) out.push_back(k);
  return out;
}

TEST(SignalNumbers, AgreeWithPythonsSignalModule) {
  // Builds "for n in ['SIGHUP','SIGINT',...,]: print(...)". Python accepts the trailing comma, and
  // the names take single quotes because the whole script sits between double quotes on the
  // command line.
  std::string script = "import signal\nfor n in [";
  for (const Named& n : kNamed) script += std::string("'") + n.name + "',";
  script += "]: print(getattr(signal, n).value)\n";
  std::optional<std::string> out = commandOutput("/usr/bin/python3 -c \"" + script + "\"");
  ASSERT_TRUE(out);
  std::vector<std::string> values = posix_fixture::words(*out);
  // Guards the indexing below: kNamed[k] is in range only if there is one value per row.
  ASSERT_EQ(values.size(), std::size(kNamed));
  for (std::size_t k = 0; k < values.size(); ++k) {
    SCOPED_TRACE(kNamed[k].name);
    // The short name is held against Python and the long one against the short, so both are tied
    // to the same outside value.
    EXPECT_EQ(kNamed[k].shortName, std::stoi(values[k]));
    EXPECT_EQ(kNamed[k].longName, kNamed[k].shortName);
  }
  EXPECT_EQ(sg::nullSignal, 0);
  EXPECT_EQ(sg::sigINFO, -1);
  EXPECT_EQ(sg::infoEvent, -1);
}

TEST(SignalSets, ConstantsAndCopiesThatNeverChange) {
  for (const Named& n : kNamed) {
    SCOPED_TRACE(n.name);
    EXPECT_FALSE(sg::inSignalSet(n.shortName, sg::emptySignalSet()));
    // This is membership only: the full set also holds SIGKILL and SIGSTOP, which the kernel never
    // lets a thread block.
    EXPECT_TRUE(sg::inSignalSet(n.shortName, sg::fullSignalSet()));
  }
  sg::SignalSet one = sg::addSignal(sg::sigUSR1, sg::emptySignalSet());
  EXPECT_EQ(members(one), std::vector<int>{SIGUSR1});
  // emptySignalSet hands out one shared object, so an addSignal that wrote into its argument would
  // show here.
  EXPECT_EQ(members(sg::emptySignalSet()), std::vector<int>{});
  sg::SignalSet none = sg::deleteSignal(sg::sigUSR1, one);
  EXPECT_EQ(members(none), std::vector<int>{});
  // Read again after deleteSignal, which must return a new set and leave its argument with
  // SIGUSR1.
  EXPECT_EQ(members(one), std::vector<int>{SIGUSR1});
  sg::SignalSet copy = one;  // shares the block
  // Sharing the block between copies is harmless because adding and deleting do not alter an
  // existing set.
  EXPECT_EQ(copy.get(), one.get());
  EXPECT_EQ(&sg::emptySignalSet(), &sg::emptySignalSet());
  // The runtime's one signal.
  EXPECT_EQ(members(sg::reservedSignals()), std::vector<int>{SIGURG});
}

TEST(SignalSets, NumbersTheCLibraryRejectsRaiseEinval) {
  // 0 and 65 lie just outside the range 1 to 64. 0 is also nullSignal and -1 is also sigINFO, so
  // those constants cannot be put in a set.
  for (int bad : {0, -1, 65, 1000}) {
    SCOPED_TRACE(bad);
    expectErrnoRecord(ioErrorOf([&] { (void)sg::addSignal(bad, sg::emptySignalSet()); }), EINVAL,
                      U"addSignal", std::nullopt);
    expectErrnoRecord(ioErrorOf([&] { (void)sg::deleteSignal(bad, sg::fullSignalSet()); }), EINVAL,
                      U"deleteSignal", std::nullopt);
    expectErrnoRecord(ioErrorOf([&] { (void)sg::inSignalSet(bad, sg::fullSignalSet()); }), EINVAL,
                      U"inSignalSet", std::nullopt);
  }
}

TEST(SignalMask, BlockUnblockAndSetRestoreTheMaskExactly) {
  // The test expects SIGUSR2 and SIGWINCH to be unblocked here; otherwise unblocking them would
  // not lead back to this mask.
  sg::SignalSet before = sg::getSignalMask();
  sg::SignalSet s = sg::addSignal(sg::sigUSR2, sg::addSignal(sg::sigWINCH, sg::emptySignalSet()));
  sg::blockSignals(s);
  // Recorded while both signals are blocked, for the size check at the end: exactly two members
  // more than before.
  std::vector<int> blocked = members(sg::getSignalMask());
  EXPECT_TRUE(sg::inSignalSet(sg::sigUSR2, sg::getSignalMask()));
  EXPECT_TRUE(sg::inSignalSet(sg::sigWINCH, sg::getSignalMask()));
  sg::unblockSignals(s);
  EXPECT_FALSE(sg::inSignalSet(sg::sigUSR2, sg::getSignalMask()));
  EXPECT_EQ(members(sg::getSignalMask()), members(before));
  // Blocked once more so that setSignalMask has something to undo: it must replace the whole mask,
  // not add to it.
  sg::blockSignals(s);
  sg::setSignalMask(before);
  EXPECT_EQ(members(sg::getSignalMask()), members(before));
  EXPECT_EQ(blocked.size(), members(before).size() + 2);
}

TEST(SignalMask, BlockedSignalStaysPendingUntilTaken) {
  sg::SignalSet before = sg::getSignalMask();
  sg::SignalSet s = sg::addSignal(sg::sigUSR2, sg::emptySignalSet());
  // Has to come before the raise, since SIGUSR2 with its default action would end the process.
  sg::blockSignals(s);
  EXPECT_FALSE(sg::inSignalSet(sg::sigUSR2, sg::getPendingSignals()));
  // raise signals the calling thread, so the blocked signal is pending for this thread as soon as
  // the call returns.
  ASSERT_EQ(::raise(SIGUSR2), 0);
  EXPECT_TRUE(sg::inSignalSet(sg::sigUSR2, sg::getPendingSignals()));
  // Asked twice to show that reading the pending set does not consume the signal.
  EXPECT_TRUE(sg::inSignalSet(sg::sigUSR2, sg::getPendingSignals()));
  // Taken without a handler ever running: it is pending no more.
  timespec zero{0, 0};
  // With a zero timeout this only polls. It must run before the old mask returns, or unblocking
  // would deliver the pending SIGUSR2.
  EXPECT_EQ(::sigtimedwait(s.get(), nullptr, &zero), SIGUSR2);
  EXPECT_FALSE(sg::inSignalSet(sg::sigUSR2, sg::getPendingSignals()));
  sg::setSignalMask(before);
}

}  // namespace foundry::signals_test
