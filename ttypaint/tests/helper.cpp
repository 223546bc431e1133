/*
 * Runs this test program again as a child process and brings its result back through a pipe. spawn
 * forks, sets up descriptors and environment, then execs; in the child, reply writes to descriptor
 * 3. finish drains that pipe in the parent and only then reaps the child.
 */
#include "helper.hpp"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace foundry::helper {

Child spawn(const std::string& scenario, const std::vector<std::string>& env, int stdinFd,
            int stdoutFd) {
  int result[2];
  if (::pipe(result) != 0) std::abort();
  pid_t pid = ::fork();
  if (pid == 0) {
    // Descriptor 3 is replaced last, because stdinFd or stdoutFd may itself be number 3.
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(stdinFd >= 0 ? stdinFd : null, 0);
    ::dup2(stdoutFd >= 0 ? stdoutFd : null, 1);
    ::dup2(result[1], 3);
    // Inherited copies of the test's pipe ends must go: a child still holding the write end of its
    // own standard input would never see it end.
    for (int fd = 4; fd < 1024; ++fd) ::close(fd);
    ::setenv("TTYPAINT_HELPER", scenario.c_str(), 1);
    for (const std::string& e : env) {
      std::size_t eq = e.find('=');
      if (eq == std::string::npos) {
        ::unsetenv(e.c_str());
      } else {
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
    }
    ::execl("/proc/self/exe", "ttypaint_helper", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(result[1]);
  return {pid, result[0]};
}

// Reads to the end before waiting, since a child blocked on a full pipe would never exit.
std::string finish(Child c) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(c.result, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  ::close(c.result);
  int st = 0;
  while (::waitpid(c.pid, &st, 0) < 0 && errno == EINTR) {
  }
  // A failed exec exits with 127 and so gets this marker too.
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) out += "<helper failed>";
  return out;
}

// Takes one byte at a time so that nothing after `until` is consumed; an empty `until` returns
// without reading.
std::string readUntil(int fd, const std::string& until) {
  std::string out;
  char c;
  while (out.size() < until.size() || out.compare(out.size() - until.size(), until.size(), until) != 0) {
    ssize_t n = ::read(fd, &c, 1);
    if (n == 1) out += c;
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  return out;
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else return;
  }
}

Pty openPty() {
  Pty p{-1, -1, {}};
  char name[256];
  if (::openpty(&p.master, &p.slave, name, nullptr, nullptr) != 0) std::abort();
  p.path = name;
  return p;
}

void reply(const std::string& text) { writeAll(3, text); }

}  // namespace foundry::helper
