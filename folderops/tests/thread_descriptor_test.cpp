// Every descriptor folderops opens for its own use is close-on-exec from the start: while a
// thread copies files, lists and removes trees, children spawned from another thread see only the
// descriptors they were given (what `ls -l /proc/self/fd` shows them).
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "System/Directory/OsPath.hpp"
#include "folder_fixture.hpp"

namespace foundry::thread_descriptor_test {

namespace d = system_directory_ospath;
using folder_fixture::osp;
using folder_fixture::TempDir;
using folder_fixture::writeFile;

// The descriptors of a child running `ls -l /proc/self/fd`, by number, with their targets; the
// one ls opens to read the directory is left out.
std::map<int, std::string> descriptorsOfAChild() {
  folder_fixture::ProgramResult r = folder_fixture::runProgram({"/bin/ls", "-l", "/proc/self/fd"});
  std::map<int, std::string> out;
  for (const std::string& line : folder_fixture::lines(r.out)) {
    std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    std::size_t start = line.rfind(' ', arrow - 1);
    std::string target = line.substr(arrow + 4);
    if (target.starts_with("/proc/") && target.ends_with("/fd")) continue;
    out[std::stoi(line.substr(start + 1, arrow - start - 1))] = target;
  }
  return out;
}

TEST(Descriptors, ChildrenSeeOnlyWhatTheyWereGiven) {
  TempDir dir;
  writeFile(dir / "source", std::string(1 << 20, 'x'));
  const std::map<int, std::string> given = descriptorsOfAChild();
  ASSERT_TRUE(given.contains(1));
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  // Runs step in a loop until the end, counting its rounds.
  auto loop = [&](auto step) {
    return std::thread([&stop, &rounds, step] {
      while (!stop.load(std::memory_order_relaxed)) {
        try {
          step();
        } catch (const platform::IOException& e) {
          ADD_FAILURE() << platform::utf8(platform::show(e));
          return;
        }
        rounds.fetch_add(1, std::memory_order_relaxed);
      }
    });
  };
  std::thread copier = loop([&] { d::copyFile(dir.at("source"), dir.at("copy")); });
  std::thread other = loop([&] {
    d::copyFileWithMetadata(dir.at("source"), dir.at("copy-meta"));
    (void)d::listDirectory(dir.path());
    d::createDirectoryIfMissing(true, dir.at("tree/a/b"));
    writeFile(dir / "tree/a/b/f", "f");
    d::removeDirectoryRecursive(dir.at("tree"));
    d::createDirectoryIfMissing(true, dir.at("tree/a"));
    d::removePathForcibly(dir.at("tree"));
  });
  constexpr int kChildren = 200;
  int leaked = 0;
  std::string example;
  for (int i = 0; i < kChildren; ++i) {
    bool saw = false;
    for (const auto& [fd, target] : descriptorsOfAChild()) {
      auto g = given.find(fd);
      if (g != given.end() && (fd <= 2 || g->second == target)) continue;
#if defined(__SANITIZE_ADDRESS__)
      // The sanitizers' runtime checks a pointer's dynamic type by writing the memory into a
      // pipe it makes without close-on-exec, from whichever thread the check runs on: a pipe a
      // child sees may be one of those. folderops opens no pipe, and the release build holds
      // pipes to the rule.
      if (target.starts_with("pipe:")) continue;
#endif
      saw = true;
      if (example.empty()) example = std::to_string(fd) + " -> " + target;
    }
    leaked += saw ? 1 : 0;
  }
  stop = true;
  copier.join();
  other.join();
  std::printf("children that saw a descriptor they were not given: %d of %d (%d rounds of work)\n", leaked,
              kChildren, rounds.load());
  EXPECT_GT(rounds.load(), 0);
  EXPECT_EQ(leaked, 0) << "first seen: " << example;
}

}  // namespace foundry::thread_descriptor_test
