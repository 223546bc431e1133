#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/system/handle.hpp>
#include <platform/system/thread.hpp>

#include "System/Process.hpp"
#include "spawn_fixture.hpp"

namespace foundry::leak_test {

namespace sp = system_process;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSpawns = 1000;
#else
constexpr int kSpawns = 10000;
#endif

// 10^4 spawns of /bin/true (a tenth under the sanitizers) going through every combination of the
// four kinds of stream on the three descriptors, half waited for and half given up to the
// clean-up: afterwards no descriptor, child or thread is left over. In a process of its own, so
// that the counts hold this test's descriptors, children and threads only (a thread of an earlier
// test still ending when the count is taken would never come back to it).
TEST(Spawning, LeavesNothingBehind) {
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.SpawningLeavesNothingBehind", "spawning"), 0);
}
TEST(Scenario, SpawningLeavesNothingBehind) {
  if (!spawn_fixture::inScenario("spawning")) GTEST_SKIP() << "runs in its own process";
  // This thread's first wait for a child makes the descriptor the runtime keeps for its waits
  // while the thread lives: made before the counts, it is not counted as the test's.
  (void)sp::waitForProcess(std::get<3>(sp::createProcess(sp::proc(U"/bin/true", {}))));
  platform::Handle null = platform::openBinaryFile(U"/dev/null", platform::IOMode::ReadWriteMode);
  const std::vector<sp::StdStream> kinds = {sp::Inherit, sp::UseHandle(null), sp::CreatePipe,
                                            sp::NoStream};
  const int fds = spawn_fixture::openFds();
  const std::size_t threads = platform::liveThreadCount();
  int failures = 0;
  for (int i = 0; i < kSpawns; ++i) {
    int combination = i % 64;
    sp::CreateProcess cp = sp::proc(U"/bin/true", {});
    cp.std_in = kinds[combination % 4];
    cp.std_out = kinds[combination / 4 % 4];
    cp.std_err = kinds[combination / 16];
    // A handle given as a stream is closed by createProcess; this one is made for each spawn.
    if (combination % 4 == 1 || combination / 4 % 4 == 1 || combination / 16 == 1) {
      null = platform::openBinaryFile(U"/dev/null", platform::IOMode::ReadWriteMode);
      auto refresh = [&](sp::StdStream& s) {
        if (s.kind() == sp::StdStream::Kind::UseHandle) s = sp::UseHandle(null);
      };
      refresh(cp.std_in);
      refresh(cp.std_out);
      refresh(cp.std_err);
    }
    try {
      sp::withCreateProcess(
          cp, [&](const auto&, const auto&, const auto&, const sp::ProcessHandle& ph) {
            if (i % 2 == 0) failures += sp::waitForProcess(ph) != platform::ExitSuccess;
          });
    } catch (const std::exception& e) {
      ++failures;
      ADD_FAILURE() << "spawn " << i << ": " << e.what();
      break;
    }
  }
  platform::hClose(null);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(spawn_fixture::eventually([] { return spawn_fixture::children().empty(); }))
      << spawn_fixture::children();
  EXPECT_TRUE(spawn_fixture::eventually([&] { return platform::liveThreadCount() == threads; }));
  EXPECT_EQ(spawn_fixture::openFds(), fds);
}

}  // namespace foundry::leak_test
