// No child sees a descriptor it was not given while the rest of the process works beside the
// spawns: threads copying files, listing a directory, making temporary files and pipes, and
// running tasks, each through the collection's own operations. In a process of its own, started
// with nothing above descriptor 2.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <platform/system/handle.hpp>

#include "Control/Concurrent/Async.hpp"
#include "System/Directory.hpp"
#include "System/Process.hpp"
#include "System/Process/Internals.hpp"
#include "spawn_fixture.hpp"

namespace foundry::descriptor_leak_test {

namespace sp = system_process;
namespace si = system_process_internals;
namespace dir = system_directory;
namespace ca = control_concurrent_async;
using platform::String;
using spawn_fixture::u32;
using spawn_fixture::u8;

// Where a leaked descriptor comes from, by what it is open on.
std::string sourceOf(const std::string& target) {
  if (target.find("/.copyFile") != std::string::npos) return "folderops copyFile (temporary)";
  if (target.find("/copy") != std::string::npos)
    return "folderops copyFile (temporary, renamed over the copy)";
  if (target.find("/source") != std::string::npos) return "folderops copyFile (source)";
  if (target.find("leaktmp") != std::string::npos) return "platform openBinaryTempFile";
  if (target.find("/listed") != std::string::npos) return "folderops listDirectory";
  if (target.rfind("anon_inode:", 0) == 0) return "the runtime";
  if (target.rfind("pipe:", 0) == 0) return "spawnkit";  // its pipes, and the runtime's
  return "unknown";
}

TEST(Descriptors, NoChildSeesOneItWasNotGiven) {
  std::string report;
  int status = spawn_fixture::runScenario("Scenario.DescriptorLeak", "leak", false, &report);
  EXPECT_EQ(status, 0) << report;
}

TEST(Scenario, DescriptorLeak) {
  if (!spawn_fixture::inScenario("leak")) GTEST_SKIP() << "runs in its own process";
  spawn_fixture::TempDir tmp;
  const String sourceFile = u32(tmp / "source");
  {
    std::ofstream f(tmp / "source");
    f << std::string(64 * 1024, 's');
  }
  const String listed = u32(tmp / "listed");
  dir::createDirectory(listed);
  for (int i = 0; i < 20; ++i) std::ofstream(tmp / ("listed/" + std::to_string(i))) << i;

  std::atomic<bool> stop{false};
  std::atomic<long> work{0};
  std::vector<std::thread> workers;
  workers.emplace_back([&] {
    for (int i = 0; !stop; ++i) {
      dir::copyFile(sourceFile, u32(tmp / ("copy" + std::to_string(i % 4))));
      ++work;
    }
  });
  workers.emplace_back([&] {
    while (!stop) {
      (void)dir::listDirectory(listed);
      ++work;
    }
  });
  workers.emplace_back([&] {
    while (!stop) {
      auto [path, h] = platform::openBinaryTempFile(u32(tmp.path()), U"leaktmp.txt");
      platform::hClose(h);
      dir::removeFile(path);
      ++work;
    }
  });
  workers.emplace_back([&] {
    while (!stop) {
      auto [r, w] = si::createPipe();
      platform::hClose(r);
      platform::hClose(w);
      auto [fr, fw] = si::createPipeFd();
      ::close(fr.value);
      ::close(fw.value);
      ++work;
    }
  });
  workers.emplace_back([&] {
    while (!stop) {
      ca::Async<int> a = ca::async([] { return 6 * 7; });
      if (ca::wait(a) != 42) ADD_FAILURE() << "task";
      ++work;
    }
  });

  // Each child lists its own descriptors: 0, 1 and 2 (its pipes and the inherited standard
  // error), and the one ls opens on /proc/self/fd. Anything else leaked into it.
  struct Leak {
    int children = 0;     // how many children saw one of this source's
    std::string example;  // one of them: "fd -> target"
  };
  std::map<std::string, Leak> leaks;
  int leaking = 0;
  const int kChildren = 200;
  for (int c = 0; c < kChildren; ++c) {
    std::map<std::string, std::string> seen;  // source -> one descriptor of it
    std::istringstream lines(u8(sp::readProcess(U"ls", {U"-l", U"/proc/self/fd"}, U"")));
    bool listing = false;
    for (std::string line; std::getline(lines, line);) {
      std::size_t arrow = line.find(" -> ");
      if (arrow == std::string::npos) continue;
      std::size_t name = line.rfind(' ', arrow - 1) + 1;
      int fd = std::stoi(line.substr(name, arrow - name));
      std::string target = line.substr(arrow + 4);
      if (fd <= 2) continue;
      if (!listing && target.rfind("/proc/", 0) == 0 && target.size() > 3 &&
          target.compare(target.size() - 3, 3, "/fd") == 0) {
        listing = true;
        continue;
      }
#if defined(__SANITIZE_ADDRESS__)
      // The sanitizers' runtime probes memory through pipes it makes without close-on-exec
      // (checking a pointer's dynamic type; some 250 in a run of this test), from any thread: a
      // pipe a child sees may be one of those. The release build holds pipes to the rule.
      if (target.rfind("pipe:", 0) == 0) continue;
#endif
      seen.emplace(sourceOf(target), std::to_string(fd) + " -> " + target);
    }
    leaking += !seen.empty();
    for (const auto& [source, example] : seen) {
      Leak& l = leaks[source];
      ++l.children;
      if (l.example.empty()) l.example = example;
    }
  }
  stop = true;
  for (std::thread& t : workers) t.join();

  std::string text = std::to_string(leaking) + " of " + std::to_string(kChildren) +
                     " children saw descriptors they were not given (other operations meanwhile: " +
                     std::to_string(work.load()) + ")\n";
  for (const auto& [source, l] : leaks)
    text += "  " + source + ": in " + std::to_string(l.children) + " children, e.g. " +
            l.example + "\n";
  spawn_fixture::scenarioReport(text);
  EXPECT_GT(work.load(), 0);
  if (!leaks.empty()) ::_exit(1);
}

}  // namespace foundry::descriptor_leak_test
