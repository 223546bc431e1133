/*
 * Checks the calls that run a whole command for their caller, by starting real programs such as
 * sh, echo, cat and sleep and comparing exit codes, error text, output and handle state. A test
 * starts a child, usually waits for it, and then looks at what it left behind, because output and
 * exit code are settled only once the child has ended. Death by a signal is expected as a negative
 * exit code throughout. The temporary directory, the popen oracle and the polling come from
 * spawn_fixture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/handle.hpp>

#include "System/Process.hpp"
#include "expect_throw.hpp"
#include "spawn_fixture.hpp"

namespace foundry::runners_test {

namespace sp = system_process;
using platform::ExitCode;
using platform::ExitFailure;
using platform::ExitSuccess;
using platform::IOException;
using platform::String;
using spawn_fixture::u32;
using spawn_fixture::u8;

TEST(CallProcess, FailingExitsNameTheCommand) {
  // callProcess puts the program bare and each argument in quotes, while callCommand repeats its
  // line unquoted.
  EXPECT_THROW_TEXT(sp::callProcess(U"false", {}), IOException,
                    U"callProcess: false (exit 1): failed");
  EXPECT_THROW_TEXT(sp::callProcess(U"/bin/sh", {U"-c", U"exit 3"}), IOException,
                    U"callProcess: /bin/sh \"-c\" \"exit 3\" (exit 3): failed");
  EXPECT_THROW_TEXT(sp::callCommand(U"exit 2"), IOException,
                    U"callCommand: exit 2 (exit 2): failed");
  // The shell expands $$ to its own process id, so it kills itself with signal 9 and the message
  // says exit -9.
  EXPECT_THROW_TEXT(sp::callCommand(U"kill -KILL $$"), IOException,
                    U"callCommand: kill -KILL $$ (exit -9): failed");
  sp::callProcess(U"true", {});
  sp::callCommand(U"true");
  // A program that never started has no exit code, so the text names the program, the runner and
  // the failing step instead.
  EXPECT_THROW_TEXT(sp::callProcess(U"/no/such", {}), IOException,
                    U"/no/such: callProcess: exec: does not exist (No such file or directory)");
}

TEST(System, ExitCodesAndTheNullCommand) {
  EXPECT_THROW_TEXT((void)sp::system(U""), IOException, U"system: invalid argument (null command)");
  // Unlike callProcess, these two return a failing code to the caller instead of throwing.
  EXPECT_EQ(sp::system(U"exit 7"), ExitFailure(7));
  EXPECT_EQ(sp::rawSystem(U"/bin/sh", {U"-c", U"exit 4"}), ExitFailure(4));
  EXPECT_EQ(sp::rawSystem(U"true", {}), ExitSuccess);
}

// Each way a child ends: every signal whose default action ends the process, as minus the
// signal; a program that does not exist, a directory that does not exist and a program without
// execute permission are failed spawns (spawn_test.cpp).
TEST(Runners, EveryTerminatingSignalIsMinusItsNumber) {
  const std::vector<int> signals = {SIGHUP,    SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,
                                    SIGBUS,    SIGFPE,  SIGKILL, SIGUSR1,   SIGSEGV, SIGUSR2,
                                    SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
                                    SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
  for (int sig : signals) {
    SCOPED_TRACE(sig);
    // For SIGTERM the line reads "ulimit -c 0; trap - 15; kill -15 $$" and the expected code is
    // -15. The ulimit keeps signals such as SIGQUIT from leaving core files.
    String line =
        U"ulimit -c 0; trap - " + platform::show(sig) + U"; kill -" + platform::show(sig) + U" $$";
    auto [code, out, err] = sp::readProcessWithExitCode(U"/bin/sh", {U"-c", line}, U"");
    EXPECT_EQ(code, ExitFailure(-sig)) << u8(err);
  }
}

TEST(CreateProcess, ClosesGivenHandlesButTheStandardOnes) {
  spawn_fixture::TempDir dir;
  platform::Handle file = platform::openBinaryFile(u32(dir / "out"), platform::IOMode::WriteMode);
  sp::CreateProcess cp = sp::proc(U"echo", {U"to file"});
  cp.std_out = sp::UseHandle(file);
  cp.std_err = sp::UseHandle(platform::stderr_());
  sp::ProcessHandle ph = std::get<3>(sp::createProcess(cp));
  // Without this wait the oracle below could read the output before echo has written it.
  EXPECT_EQ(sp::waitForProcess(ph), ExitSuccess);
  // hIsWritable serves as a probe here: it throws on a closed handle.
  EXPECT_THROW((void)platform::hIsWritable(file), IOException);  // closed by createProcess
  EXPECT_TRUE(platform::hIsWritable(platform::stderr_()));
  EXPECT_EQ(spawn_fixture::oracle("cat " + (dir / "out")), "to file\n");
  // runProcess closes what it was given, too.
  platform::Handle again = platform::openBinaryFile(u32(dir / "out"), platform::IOMode::AppendMode);
  // The handle takes the standard output slot. It was opened for appending, so the first line
  // survives and both are expected below.
  ph = sp::runProcess(U"echo", {U"more"}, std::nullopt, std::nullopt, std::nullopt, again,
                      std::nullopt);
  EXPECT_EQ(sp::waitForProcess(ph), ExitSuccess);
  EXPECT_THROW((void)platform::hIsWritable(again), IOException);
  EXPECT_EQ(spawn_fixture::oracle("cat " + (dir / "out")), "to file\nmore\n");
}

TEST(WithCreateProcess, TerminatesAndReapsWhatTheActionLeft) {
  // Returning the process handle lets the test watch it after the clean-up. The sleep far outlasts
  // the roughly five seconds that eventually polls, so a child left running would fail the test.
  sp::ProcessHandle kept = sp::withCreateProcess(
      sp::proc(U"sleep", {U"100"}),
      [](const auto&, const auto&, const auto&, const sp::ProcessHandle& ph) { return ph; });
  // SIGTERM in the clean-up; the background wait stores the code in the shared state.
  EXPECT_TRUE(spawn_fixture::eventually([&] { return !sp::getPid(kept).has_value(); }));
  EXPECT_EQ(sp::waitForProcess(kept), ExitFailure(-15));
  // An exception in the action: the same clean-up, the exception goes on.
  sp::CreateProcess cp = sp::proc(U"cat", {});
  cp.std_in = sp::CreatePipe;
  cp.std_out = sp::CreatePipe;
  std::optional<sp::ProcessHandle> seen;
  EXPECT_THROW_TEXT(sp::withCreateProcess(
                        cp,
                        [&](const auto& in, const auto&, const auto&, const sp::ProcessHandle& ph) {
                          // Stored before the throw, since the exception leaves no return value to
                          // carry the handle out.
                          seen = ph;
                          platform::hPutStr(*in, U"x");
                          throw platform::ErrorCall(U"action failed");
                        }),
                    platform::ErrorCall, U"action failed");
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(spawn_fixture::eventually([&] { return !sp::getPid(*seen).has_value(); }));
}

TEST(RunInteractiveCommand, ThreePipes) {
  auto [in, out, err, ph] = sp::runInteractiveCommand(U"read x; echo \"<$x>\"; echo e >&2");
  platform::hPutStr(in, U"line\n");
  // Closing flushes the line to the shell, whose read would otherwise keep waiting.
  platform::hClose(in);
  char buf[16];
  // Seven bytes are the two brackets, the four letters of "line" and the newline.
  EXPECT_EQ(platform::hGetBuf(out, buf, sizeof buf), 7);
  EXPECT_EQ(std::string(buf, 7), "<line>\n");
  EXPECT_EQ(platform::hGetBuf(err, buf, sizeof buf), 2);
  EXPECT_EQ(sp::waitForProcess(ph), ExitSuccess);
  platform::hClose(out);
  platform::hClose(err);
  spawn_fixture::TempDir dir;
  auto [i2, o2, e2, p2] = sp::runInteractiveProcess(U"pwd", {}, u32(dir.path()), sp::Environment{});
  // Output is drained to its end before the wait, so the child cannot stall on a full pipe.
  EXPECT_EQ(u8(system_process::detail::drainText(o2)), dir.path() + "\n");
  EXPECT_EQ(sp::waitForProcess(p2), ExitSuccess);
  for (const auto& h : {i2, o2, e2}) platform::hClose(h);
}

TEST(RunGenProcess, DelegatesOnlyWithBothDefaultMarkers) {
  namespace si = system_process_internals;
  using M = std::optional<platform::Int64>;
  struct Row {
    M interrupt, quit;
    bool delegating;
  };
  // Only -1 in both places turns delegation on; a 0 or an absent value in either one keeps it off.
  const std::vector<Row> rows = {{-1, -1, true},
                                 {-1, std::nullopt, false},
                                 {-1, 0, false},
                                 {std::nullopt, std::nullopt, false}};
  for (const Row& r : rows) {
    auto s = si::runGenProcess_(U"runGenProcess_", sp::proc(U"true", {}), r.interrupt, r.quit);
    // The flag is read from the returned process handle, so this checks what the spawn recorded.
    EXPECT_EQ(std::get<3>(s).mb_delegate_ctlc, r.delegating);
    EXPECT_EQ(sp::waitForProcess(std::get<3>(s)), ExitSuccess);
  }
}

}  // namespace foundry::runners_test
