// Fresh processes for the tests that need one: this test program started again with
// TTYPAINT_HELPER naming a scenario (tests/scenarios.cpp), which runs before any test and writes
// its result to descriptor 3. The ANSI support tests need a fresh process (TERM and INSIDE_EMACS
// are read once per process), and the queries a standard input of their own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace foundry::helper {

struct Child {
  pid_t pid;
  int result;  // read end of the child's descriptor 3
};

// Starts the scenario with stdinFd and stdoutFd as its descriptors 0 and 1 (-1: /dev/null), the
// environment settings ("NAME=value" to set, "NAME" alone to unset) made in the child.
Child spawn(const std::string& scenario, const std::vector<std::string>& env, int stdinFd,
            int stdoutFd);
// Everything the child wrote to descriptor 3, once it has ended.
std::string finish(Child c);

// Reads fd until the bytes read end with `until` (or the input ends); yields them.
std::string readUntil(int fd, const std::string& until);
void writeAll(int fd, const std::string& bytes);

// A pseudo-terminal pair: the master, the slave and the slave's path.
struct Pty {
  int master;
  int slave;
  std::string path;
};
Pty openPty();

// The result a scenario writes for the child: the text on descriptor 3.
void reply(const std::string& text);

}  // namespace foundry::helper
