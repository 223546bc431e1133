#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/handle.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Process.hpp"
#include "System/Process/Internals.hpp"
#include "expect_throw.hpp"
#include "spawn_fixture.hpp"

namespace foundry::spawn_test {

namespace sp = system_process;
namespace sc = system_process_common;
namespace si = system_process_internals;
using platform::IOException;
using platform::String;
using spawn_fixture::u32;
using spawn_fixture::u8;

// The standard output of the description, run to completion.
std::string output(sp::CreateProcess cp) { return u8(sp::readCreateProcess(cp, U"")); }

TEST(CreateProcess, FailedSpawnsNameTheStepAndTheProgram) {
  struct Row {
    sp::CreateProcess cp;
    String text;
  };
  sp::CreateProcess badDir = sp::proc(U"true", {});
  badDir.cwd = U"/no/such/dir";
  sp::CreateProcess shellBadDir = sp::shell(U"true");
  shellBadDir.cwd = U"/no/such/dir";
  const std::vector<Row> rows = {
      {sp::proc(U"/no/such/prog", {}),
       U"/no/such/prog: createProcess: exec: does not exist (No such file or directory)"},
      {sp::proc(U"no-such-prog-anywhere", {U"x"}),
       U"no-such-prog-anywhere: createProcess: exec: does not exist (No such file or directory)"},
      {badDir, U"true: createProcess: chdir: does not exist (No such file or directory)"},
      {shellBadDir, U"/bin/sh: createProcess: chdir: does not exist (No such file or directory)"},
      {sp::proc(U"/etc/passwd", {}),
       U"/etc/passwd: createProcess: exec: permission denied (Permission denied)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(u8(r.text));
    EXPECT_THROW_TEXT(sp::createProcess(r.cp), IOException, r.text);
  }
  EXPECT_EQ(spawn_fixture::children(), "");
}

// A NUL anywhere is refused before anything starts: the C library would see the string cut
// short ("/bin/echo\0x" running /bin/echo).
TEST(CreateProcess, RefusesNulBeforeSpawning) {
  using namespace std::string_literals;
  sp::CreateProcess inProgram = sp::proc(U"/bin/echo\0x"s, {});
  sp::CreateProcess inArgument = sp::proc(U"/bin/echo", {U"a\0b"s});
  sp::CreateProcess inShell = sp::shell(U"echo a\0b"s);
  sp::CreateProcess inCwd = sp::proc(U"/bin/echo", {});
  inCwd.cwd = U"/tmp\0x"s;
  sp::CreateProcess inEnv = sp::proc(U"/bin/echo", {});
  inEnv.env = sp::Environment{{U"A", U"1\0"s}};
  sp::CreateProcess inName = sp::proc(U"/bin/echo", {});
  inName.env = sp::Environment{{U"A\0B"s, U"1"}};
  EXPECT_THROW_TEXT(
      sp::createProcess(inProgram), IOException,
      U"/bin/echo\0x: createProcess: invalid argument (program contains a NUL character)"s);
  EXPECT_THROW_TEXT(
      sp::createProcess(inArgument), IOException,
      U"/bin/echo: createProcess: invalid argument (argument contains a NUL character)");
  EXPECT_THROW_TEXT(
      sp::createProcess(inShell), IOException,
      U"/bin/sh: createProcess: invalid argument (argument contains a NUL character)");
  EXPECT_THROW_TEXT(
      sp::createProcess(inCwd), IOException,
      U"/bin/echo: createProcess: invalid argument (working directory contains a NUL character)");
  for (const auto& cp : {inEnv, inName}) {
    EXPECT_THROW_TEXT(
        sp::createProcess(cp), IOException,
        U"/bin/echo: createProcess: invalid argument (environment entry contains a NUL character)");
  }
  EXPECT_EQ(spawn_fixture::children(), "");
}

TEST(CreateProcess, ShellAndRawCommandsAsTheShellSeesThem) {
  EXPECT_EQ(output(sp::shell(U"echo hi; echo \"$0\"")), "hi\n/bin/sh\n");
  EXPECT_EQ(output(sp::proc(U"printf", {U"[%s]", U"a b", U"", U"\u00e9"})), "[a b][][\xc3\xa9]");
}

// The environment: given, it is all the child has (as `env -i` gives); absent, the parent's.
TEST(CreateProcess, EnvironmentAgainstEnvIAndUsrBinEnv) {
  sp::CreateProcess given = sp::proc(U"/usr/bin/env", {});
  given.env = sp::Environment{{U"B", U"2"}, {U"A", U"x=y"}, {U"U", U"\u00e9"}};
  EXPECT_EQ(output(given), spawn_fixture::oracle("env -i B=2 A=x=y U=\xc3\xa9 /usr/bin/env"));
  sp::CreateProcess empty = sp::proc(U"/usr/bin/env", {});
  empty.env = sp::Environment{};
  EXPECT_EQ(output(empty), "");
  // Inherited: the same variables as the parent's (popen's shell adds or changes a few).
  std::set<std::string> ours, theirs;
  std::istringstream a(output(sp::proc(U"/usr/bin/env", {})));
  for (std::string l; std::getline(a, l);) ours.insert(l.substr(0, l.find('=')));
  for (char** e = environ; *e; ++e)
    theirs.insert(std::string(*e).substr(0, std::string(*e).find('=')));
  EXPECT_EQ(ours, theirs);
  // The program is looked up along the parent's PATH, also with an environment of its own.
  sp::CreateProcess lookedUp = sp::proc(U"env", {});
  lookedUp.env = sp::Environment{{U"Z", U"1"}};
  EXPECT_EQ(output(lookedUp), "Z=1\n");
}

// Mended: a name holding '=' moved the rest of it into the value (/usr/bin/env printed
// "FOUNDRY_X=evil=y": the child's FOUNDRY_X was "evil=y"), and an empty one gave the child the
// entry "=y"; setenv refuses both, and so does Python's os.execve. Every way of giving a child
// its environment refuses them, naming the runner, before anything starts: no child, no
// descriptor left open, no delegation.
TEST(CreateProcess, AnEnvironmentNameThatIsEmptyOrHoldsEqualsIsRefused) {
  namespace sx = system_process_posix;
  EXPECT_EQ(spawn_fixture::oracle(
                "/usr/bin/python3 -c 'import os\n"
                "for k in [\"FOUNDRY_X=evil\", \"\"]:\n"
                "  pid = os.fork()\n"
                "  if pid == 0:\n"
                "    try: os.execve(\"/usr/bin/env\", [\"env\"], {\"A\": \"1\", k: \"y\"})\n"
                "    except ValueError: print(\"refused\", flush=True); os._exit(0)\n"
                "  os.waitpid(pid, 0)'"),
            "refused\nrefused\n");
  const std::vector<std::pair<sp::Environment, String>> bad = {
      {{{U"A", U"1"}, {U"FOUNDRY_X=evil", U"y"}}, U"environment name contains '='"},
      {{{U"A", U"1"}, {U"", U"y"}}, U"environment name is empty"},
      {{{U"=", U"y"}}, U"environment name contains '='"},
  };
  const int fds = spawn_fixture::openFds();
  for (const auto& [env, what] : bad) {
    SCOPED_TRACE(u8(what));
    sp::CreateProcess cp = sp::proc(U"/usr/bin/env", {});
    cp.env = env;
    cp.std_err = sp::CreatePipe;
    sp::CreateProcess delegating = cp;
    delegating.delegate_ctlc = true;
    auto refused = [&](const String& runner) {
      return U"/usr/bin/env: " + runner + U": invalid argument (" + what + U")";
    };
    EXPECT_THROW_TEXT(sp::createProcess(cp), IOException, refused(U"createProcess"));
    EXPECT_THROW_TEXT(sp::withCreateProcess(cp, [](auto&&...) {}), IOException,
                      refused(U"createProcess"));
    EXPECT_THROW_TEXT(sp::readCreateProcess(cp, U"in"), IOException, refused(U"readCreateProcess"));
    EXPECT_THROW_TEXT(sp::readCreateProcessWithExitCode(cp, U"in"), IOException,
                      refused(U"readCreateProcessWithExitCode"));
    EXPECT_THROW_TEXT(sp::runProcess(U"/usr/bin/env", {}, std::nullopt, env, std::nullopt,
                                     std::nullopt, std::nullopt),
                      IOException, refused(U"runProcess"));
    EXPECT_THROW_TEXT(sp::runInteractiveProcess(U"/usr/bin/env", {}, std::nullopt, env),
                      IOException, refused(U"runInteractiveProcess"));
    EXPECT_THROW_TEXT(si::createProcess_(U"spawnIt", cp), IOException, refused(U"spawnIt"));
    EXPECT_THROW_TEXT(si::runGenProcess_(U"spawnIt", cp, -1, -1), IOException, refused(U"spawnIt"));
    EXPECT_THROW_TEXT(sx::createProcess_Internal(U"spawnIt", delegating), IOException,
                      refused(U"spawnIt"));
    EXPECT_THROW_TEXT(sx::withCEnvironment(env, [](char* const*) { return 0; }), IOException,
                      U"withCEnvironment: invalid argument (" + what + U")");
    EXPECT_EQ(sx::detail::delegationCount(), 0);
  }
  EXPECT_EQ(spawn_fixture::children(), "");
  EXPECT_EQ(spawn_fixture::openFds(), fds);
  // A value holding '=' is no name: it reaches the child whole.
  sp::CreateProcess fine = sp::proc(U"/usr/bin/env", {});
  fine.env = sp::Environment{{U"FOUNDRY_X", U"evil=y"}};
  EXPECT_EQ(output(fine), spawn_fixture::oracle("env -i FOUNDRY_X=evil=y /usr/bin/env"));
}

TEST(CreateProcess, WorkingDirectoryAgainstPwd) {
  spawn_fixture::TempDir dir;
  std::string sub = dir / "d\xc3\xa9 x";
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  sp::CreateProcess cp = sp::proc(U"pwd", {U"-P"});
  cp.cwd = u32(sub);
  EXPECT_EQ(output(cp), spawn_fixture::oracle("cd '" + sub + "' && pwd -P"));
  // A relative program is found in the new directory.
  std::ofstream(sub + "/hello.sh") << "#!/bin/sh\necho hello from $(pwd)\n";
  ASSERT_EQ(::chmod((sub + "/hello.sh").c_str(), 0700), 0);
  sp::CreateProcess rel = sp::proc(U"./hello.sh", {});
  rel.cwd = u32(sub);
  EXPECT_EQ(output(rel), "hello from " + sub + "\n");
}

// Identity, from a root parent: the user's own groups, and without a group of its own the child
// takes the user's primary group (not the parent's gid 0).
TEST(CreateProcess, UserAndGroupAgainstId) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  std::string expectGroups = spawn_fixture::oracle("id -G nobody");
  sp::CreateProcess cp = sp::shell(U"id -u; id -g; id -G");
  cp.child_user = uid;
  EXPECT_EQ(output(cp), std::to_string(uid) + "\n" + std::to_string(gid) + "\n" + expectGroups);
  cp.child_group = 4242;
  std::string withGroup = output(cp);
  EXPECT_EQ(withGroup.substr(0, withGroup.find('\n', withGroup.find('\n') + 1) + 1),
            std::to_string(uid) + "\n4242\n");
  sp::CreateProcess groupOnly = sp::shell(U"id -u; id -g");
  groupOnly.child_group = 4242;
  EXPECT_EQ(output(groupOnly), "0\n4242\n");
  // A user without an entry: the look-up's failure, after the group switch.
  sp::CreateProcess unknown = sp::proc(U"true", {});
  unknown.child_user = 4000000000u;
  EXPECT_THROW_TEXT(sp::createProcess(unknown), IOException,
                    U"true: createProcess: getpwuid: does not exist (No such file or directory)");
  // The switch happened in the child only.
  EXPECT_EQ(::getuid(), 0u);
  EXPECT_EQ(::getgid(), 0u);
}

// The supplementary groups are built on the child's own group: a user and a group that is not
// the user's primary one give the group among the child's groups, as the kernel lists them.
TEST(CreateProcess, TheChildGroupIsAmongTheSupplementaryGroups) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const gid_t group = 4243;
  ASSERT_NE(nobody->pw_gid, group);
  sp::CreateProcess cp = sp::shell(U"grep '^Groups:' /proc/self/status");
  cp.child_user = nobody->pw_uid;
  cp.child_group = group;
  std::istringstream listed(output(cp).substr(7));
  std::set<gid_t> groups;
  for (gid_t g; listed >> g;) groups.insert(g);
  EXPECT_TRUE(groups.count(group)) << output(cp);
  // The user's own groups (nobody's primary group is not one when another base is given).
  std::istringstream own(spawn_fixture::oracle("id -G nobody"));
  for (gid_t g; own >> g;) {
    if (g != nobody->pw_gid) {
      EXPECT_TRUE(groups.count(g)) << g;
    }
  }
}

// A user whose entry needs more than the look-up's first buffer (a long comment field), in a
// mount namespace of a child of its own where /etc/passwd is a file of the test's.
TEST(CreateProcess, UserLookupGrowsItsBuffer) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.LongUserEntry", "longuser"), 0);
}
TEST(Scenario, LongUserEntry) {
  if (!spawn_fixture::inScenario("longuser")) GTEST_SKIP() << "runs in its own process";
  spawn_fixture::TempDir dir;
  std::string passwd = dir / "passwd";
  {
    std::ifstream in("/etc/passwd");
    std::ofstream out(passwd);
    out << in.rdbuf() << "longgecos:x:4343:4343:" << std::string(20000, 'g')
        << ":/nonexistent:/usr/sbin/nologin\n";
  }
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "no mount namespace here";
  }
  sp::CreateProcess cp = sp::shell(U"id -u; id -g");
  cp.child_user = 4343;
  EXPECT_EQ(output(cp), "4343\n4343\n");
}

TEST(CreateProcess, NewSessionAndGroup) {
  sp::CreateProcess cp = sp::shell(U"ps -o pid=,pgid=,sid= -p $$");
  cp.create_group = true;
  std::istringstream g(output(cp));
  long pid, pgid, sid;
  g >> pid >> pgid >> sid;
  EXPECT_EQ(pid, pgid);
  EXPECT_NE(sid, pid);
  cp.create_group = false;
  cp.new_session = true;
  std::istringstream s(output(cp));
  s >> pid >> pgid >> sid;
  EXPECT_EQ(pid, sid);
  EXPECT_EQ(pid, pgid);
}

// A program started with 0, 1 and 2 closed: descriptors the runtime opens for itself then sit
// there, all close-on-exec, and a child inheriting those streams gets none of them: only the
// pipe it was given for its standard error.
TEST(CreateProcess, AParentStartedWithoutStandardDescriptors) {
  std::string report;
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.StartedWithoutStandardDescriptors", "nostd",
                                       true, &report),
            0)
      << report;
}
TEST(Scenario, StartedWithoutStandardDescriptors) {
  if (!spawn_fixture::inScenario("nostd")) GTEST_SKIP() << "runs in its own process";
  // The runtime at work first: threads, a wait for a child.
  auto done = platform::newEmptyMVar<platform::Unit>();
  platform::forkIO([done] { platform::putMVar(done, platform::unit); });
  platform::takeMVar(done);
  (void)sp::waitForProcess(sp::spawnProcess(U"true", {}));
  std::string parent = "parent:";
  for (int fd = 0; fd < 3; ++fd) {
    char target[256] = {};
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    if (::readlink(link.c_str(), target, sizeof target - 1) < 0) continue;
    int flags = ::fcntl(fd, F_GETFD);
    parent += " " + std::to_string(fd) + "=" + target + ((flags & FD_CLOEXEC) ? " (cloexec)" : "");
  }
  // The child names its open standard descriptors and their targets on its standard error.
  sp::CreateProcess cp = sp::proc(
      U"python3", {U"-c", U"import os; os.write(2, (' '.join(str(f) + ' ' + "
                          U"os.readlink('/proc/self/fd/' + str(f)) for f in range(3) if "
                          U"os.path.exists('/proc/self/fd/' + str(f))) + '\\n').encode())"});
  cp.std_err = sp::CreatePipe;
  auto [in, out, err, ph] = sp::createProcess(cp);
  std::string seen = u8(sp::detail::drainText(*err));
  platform::hClose(*err);
  bool exited = sp::waitForProcess(ph) == platform::ExitSuccess;
  spawn_fixture::scenarioReport(parent + "\nchild:\n" + seen);
  bool onlyItsPipe = seen.rfind("2 pipe:[", 0) == 0 && seen.find('\n') == seen.size() - 1;
  ::_exit(exited && onlyItsPipe ? 0 : 1);
}

// ---- Handles and streams -----------------------------------------------------------------------

TEST(MbFd, StreamCodes) {
  EXPECT_EQ(sc::mbFd(U"createProcess", sc::fd_stderr, sp::Inherit), 2);
  EXPECT_EQ(sc::mbFd(U"createProcess", sc::fd_stderr, sp::CreatePipe), -1);
  EXPECT_EQ(sc::mbFd(U"createProcess", sc::fd_stderr, sp::NoStream), -2);
  // A non-blocking descriptor is given in blocking mode, and its handle still works.
  auto [r, w] = si::createPipeFd();
  ASSERT_EQ(::fcntl(w.value, F_SETFL, O_NONBLOCK), 0);
  platform::Handle h = platform::fdToHandle(w);
  EXPECT_EQ(sc::mbFd(U"createProcess", sc::fd_stdout, sp::UseHandle(h)), w.value);
  EXPECT_EQ(::fcntl(w.value, F_GETFL) & O_NONBLOCK, 0);
  platform::hPutBuf(h, "ok", 2);
  platform::hClose(h);
  char buf[4];
  EXPECT_EQ(::read(r.value, buf, sizeof buf), 2);
  ::close(r.value);
  // A closed handle: the handle's failure, under the operation's name.
  EXPECT_THROW_TEXT((void)sc::mbFd(U"runProcess", 1, sp::UseHandle(h)), IOException,
                    U"{handle: <file descriptor: " + platform::show(w.value) +
                        U">}: runProcess: illegal operation (handle is closed)");
}

TEST(PfdToHandle, NamesTheDescriptorAndMakesItNonBlocking) {
  auto [r, w] = si::createPipeFd();
  platform::Handle h = sc::pfdToHandle(r.value, platform::IOMode::ReadMode);
  EXPECT_EQ(u8(h.name()), "fd:" + std::to_string(r.value));
  EXPECT_EQ(::fcntl(r.value, F_GETFL) & O_NONBLOCK, O_NONBLOCK);
  EXPECT_FALSE(sc::mbPipe(sp::Inherit, r.value, platform::IOMode::ReadMode).has_value());
  ASSERT_EQ(::write(w.value, "x", 1), 1);
  ::close(w.value);
  char c;
  EXPECT_EQ(platform::hGetBuf(h, &c, 1), 1);
  EXPECT_EQ(c, 'x');
  platform::hClose(h);
}

TEST(CreatePipe, ALineWrittenCanBeRead) {
  auto [r, w] = si::createPipe();
  platform::hPutStr(w, U"line\n");
  platform::hFlush(w);
  char buf[5];
  EXPECT_EQ(platform::hGetBuf(r, buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "line\n");
  platform::hClose(w);
  platform::hClose(r);
  auto [fr, fw] = si::createPipeFd();
  EXPECT_EQ(::fcntl(fr.value, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(::fcntl(fw.value, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  ::close(fr.value);
  ::close(fw.value);
}

TEST(WithLocatorException, ReplacesTheFileNameOfIOErrorsOnly) {
  IOException e(std::nullopt, platform::IOErrorType::NoSuchThing, U"op", U"", std::nullopt,
                String(U"old"));
  EXPECT_THROW_TEXT(sc::withLocatorException(U"new", [&]() -> int { throw e; }), IOException,
                    U"new: op: does not exist");
  EXPECT_THROW_TEXT(
      sc::withLocatorException(U"new", []() -> int { throw platform::ErrorCall(U"x"); }),
      platform::ErrorCall, U"x");
}

TEST(ProcessHandle, StateCellSurvivesAFailingAccess) {
  sc::ProcessHandle ph = system_process_posix::mkProcessHandle(12345, false);
  EXPECT_THROW(sc::withProcessHandle(
                   ph, [](const sc::ProcessHandle__&) -> int { throw platform::ErrorCall(U"x"); }),
               platform::ErrorCall);
  EXPECT_EQ(
      sc::withProcessHandle(ph, [](const sc::ProcessHandle__& s) { return s.phdlProcessHandle(); }),
      12345);
  sc::ProcessHandle__ closed = sc::ProcessHandle__::ClosedHandle(platform::ExitSuccess);
  EXPECT_THROW_TEXT((void)closed.phdlProcessHandle(), platform::RecSelError,
                    U"No match in record selector phdlProcessHandle");
  EXPECT_THROW_TEXT((void)sc::ProcessHandle__::OpenHandle(1).phdlJobHandle(), platform::RecSelError,
                    U"No match in record selector phdlJobHandle");
}

}  // namespace foundry::spawn_test
