// Runs part of a test in a forked child that an alarm ends: a computation that does not stop (or
// allocates without end) fails the test instead of holding up the run. The child hands back a
// text through a pipe; the parent reaps it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace foundry::declshape_fixture {

struct ChildOutcome {
  bool finished = false;  // the child ran the body to its end (false: killed, or exited otherwise)
  int signal = 0;         // the signal that ended it, 0 if none
  std::string text;       // what the body gave
};

inline ChildOutcome inChild(unsigned seconds, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    close(fds[0]);
    alarm(seconds);
    std::string text;
    try {
      text = body();
    } catch (const std::exception& e) {
      text = std::string("exception: ") + e.what();
    } catch (...) {
      text = "exception";
    }
    std::string out = "=" + text;
    for (std::size_t at = 0; at < out.size();) {
      ssize_t k = write(fds[1], out.data() + at, out.size() - at);
      if (k <= 0) _exit(2);
      at += static_cast<std::size_t>(k);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t k = read(fds[0], buf, sizeof buf);
    if (k > 0) {
      got.append(buf, static_cast<std::size_t>(k));
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ChildOutcome r;
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !got.empty() && got[0] == '=';
  if (r.finished) r.text = got.substr(1);
  return r;
}

}  // namespace foundry::declshape_fixture
