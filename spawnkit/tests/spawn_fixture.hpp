// The tests' shared pieces: a temporary directory of the test's own, counts of the process's open
// descriptors, children and runtime threads, an oracle run through popen (independent of the
// library under test), and scenarios that run in a fresh copy of the test program.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <platform/core/show.hpp>
#include <platform/system/environment.hpp>
#include <platform/system/thread.hpp>

extern char** environ;

namespace foundry::spawn_fixture {

// A directory made for one test under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = "/tmp/spawnkit-test-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] std::string operator/(std::string_view name) const {
    return path_ + "/" + std::string(name);
  }

 private:
  std::string path_;
};

inline platform::String u32(std::string_view s) { return platform::localeDecode(s); }
inline std::string u8(const platform::String& s) { return platform::utf8(s); }

// The number of descriptors open in this process.
inline int openFds() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
  ::closedir(d);
  return n - 1;  // the directory stream's own
}

// The children of this process that exist (running or not yet reaped), from every thread.
inline std::string children() {
  std::string all;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream f(task.path() / "children");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    all += s;
  }
  return all;
}

// Waits up to a few seconds for cond() to hold; whether it did.
inline bool eventually(const std::function<bool()>& cond) {
  for (int i = 0; i < 1000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

// What a shell command prints on standard output, run through popen (the oracle's way).
inline std::string oracle(const std::string& command) {
  std::FILE* p = ::popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A scenario: a test that does its work only when this program was started for it, in a process
// of its own (its signal dispositions, descriptors and process group are its own to change),
// started with no descriptor above 2.
// `runScenario` starts the test program with the test's filter and the variable set, and gives
// its exit status; the scenario test reports failure by its own gtest result.
inline constexpr const char* kScenarioVariable = "SPAWNKIT_SCENARIO";

inline bool inScenario(const char* name) {
  const char* v = std::getenv(kScenarioVariable);
  return v != nullptr && std::string_view(v) == name;
}

// Where a scenario writes what it found (`scenarioReport`), for the test that started it.
inline constexpr const char* kReportVariable = "SPAWNKIT_SCENARIO_REPORT";

// Starts the scenario; with closeStandard, the program starts with descriptors 0, 1 and 2
// closed. What the scenario wrote with `scenarioReport` is put into *report when one is given.
inline int runScenario(const std::string& filter, const char* name, bool closeStandard = false,
                       std::string* report = nullptr) {
  std::string gfilter = "--gtest_filter=" + filter;
  std::string var = std::string(kScenarioVariable) + "=" + name;
  char reportPath[] = "/tmp/spawnkit-report-XXXXXX";
  int reportFd = ::mkostemp(reportPath, O_CLOEXEC);
  if (reportFd < 0) return -1;
  ::close(reportFd);
  std::string reportVar = std::string(kReportVariable) + "=" + reportPath;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(var.data());
  env.push_back(reportVar.data());
  env.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  char brief[] = "--gtest_brief=1";
  char* argv[] = {exe, gfilter.data(), brief, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The scenario has no descriptor of the test's above 2.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (closeStandard)
    for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid;
  int rc = ::posix_spawn(&pid, exe, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc == 0) {
    while (::waitpid(pid, &status, 0) < 0) {
    }
  }
  if (report != nullptr) {
    std::ifstream f(reportPath);
    report->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  ::unlink(reportPath);
  if (rc != 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Adds text to the report of the scenario running in this process.
inline void scenarioReport(const std::string& text) {
  const char* path = std::getenv(kReportVariable);
  if (path == nullptr) return;
  std::ofstream f(path, std::ios::app);
  f << text;
}

}  // namespace foundry::spawn_fixture
