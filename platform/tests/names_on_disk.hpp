// The names a directory holds as the system stores them (bytes), listed by Python's
// `os.listdir` over the directory's bytes: a check of what our calls made on disk that does not
// go through our own decoding.
//
//   platform::testing::namesOnDisk("/tmp/d");   // {"caf\xE9"}, sorted; nullopt when python fails
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "read_all.hpp"

namespace foundry::platform::testing {

inline std::optional<std::vector<std::string>> namesOnDisk(const std::string& dir) {
  static const char* const program =
      "import os, sys\n"
      "for n in sorted(os.listdir(bytes.fromhex(sys.argv[1]))): print(n.hex())\n";
  std::string hex;
  for (unsigned char c : dir) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    const char* argv[] = {"/usr/bin/python3", "-c", program, hex.c_str(), nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out = platform::testing::readAllAndClose(fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  std::vector<std::string> names;
  std::istringstream lines(out);
  for (std::string l; std::getline(lines, l);) {
    std::string name;
    for (std::size_t k = 0; k + 1 < l.size(); k += 2)
      name.push_back(static_cast<char>(std::stoi(l.substr(k, 2), nullptr, 16)));
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace foundry::platform::testing
