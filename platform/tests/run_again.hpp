// This test program run again in a child with one variable more in its environment, for code that
// must run in a fresh process: the test binary's own initialisation sees the variable, does the
// child's work before main and exits with its status.
//
//   platform::testing::expectRunAgainExitsZero("PLATFORM_READ_AT_EXIT=1");
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace foundry::platform::testing {

// Runs /proc/self/exe with `entry` ("NAME=value") added to this process's environment, waits for
// it and checks that it exited with status 0.
inline void expectRunAgainExitsZero(const std::string& entry) {
  std::vector<std::string> envs;
  for (char** e = environ; *e != nullptr; ++e) envs.emplace_back(*e);
  envs.push_back(entry);
  std::vector<char*> envp;
  for (auto& s : envs) envp.push_back(s.data());
  envp.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace foundry::platform::testing
