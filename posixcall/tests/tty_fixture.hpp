// The terminal tests' shared pieces: a pseudo-terminal pair closed at the end of the test, reads
// and writes with a time limit, and what stty(1) reports of a terminal's settings.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "System/Posix/Terminal.hpp"
#include "posix_fixture.hpp"

namespace foundry::tty_fixture {

// A new pseudo-terminal pair and the slave's name.
struct Pty {
  platform::Fd master{-1};
  platform::Fd slave{-1};
  std::string slaveName;
  Pty() {
    std::tie(master, slave) = system_posix_terminal::openPseudoTerminal();
    slaveName = platform::utf8(system_posix_terminal::getSlaveTerminalName(master));
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() {
    ::close(master.value);
    ::close(slave.value);
  }
};

// Whether the descriptor has something to read within ms milliseconds.
inline bool readable(platform::Fd fd, int ms) {
  pollfd p{fd.value, POLLIN, 0};
  return ::poll(&p, 1, ms) == 1 && (p.revents & POLLIN) != 0;
}

// What arrives within ms milliseconds: reads until n bytes came or nothing more does.
inline std::string readFor(platform::Fd fd, std::size_t n, int ms = 2000) {
  std::string got;
  char buf[256];
  while (got.size() < n && readable(fd, ms)) {
    ssize_t k = ::read(fd.value, buf, sizeof buf);
    if (k <= 0) break;
    got.append(buf, static_cast<std::size_t>(k));
  }
  return got;
}

inline void writeAll(platform::Fd fd, const std::string& s) {
  ASSERT_EQ(::write(fd.value, s.data(), s.size()), static_cast<ssize_t>(s.size()));
}

// stty -a of the terminal: each setting "name = value" (control characters, min, time, speed or
// ispeed and ospeed) under its name, each flag under its name as "on" or "off".
inline std::map<std::string, std::string> sttySettings(const std::string& device) {
  std::map<std::string, std::string> out;
  auto text = posix_fixture::commandOutput("stty -a -F " + device);
  if (!text) {
    ADD_FAILURE() << "stty failed on " << device;
    return out;
  }
  for (char& c : *text)
    if (c == ';') c = ' ';
  std::vector<std::string> w = posix_fixture::words(*text);
  for (std::size_t k = 0; k < w.size(); ++k) {
    if (k + 2 < w.size() && w[k + 1] == "=") {
      out[w[k]] = w[k + 2];
      k += 2;
    } else if ((w[k] == "speed" || w[k] == "ispeed" || w[k] == "ospeed") && k + 1 < w.size()) {
      out[w[k]] = w[k + 1];
      ++k;
    } else if (w[k] == "baud") {
      continue;
    } else if (w[k] == "rows" || w[k] == "columns") {
      ++k;  // and its number
    } else if (w[k][0] == '-') {
      out[w[k].substr(1)] = "off";
    } else {
      out[w[k]] = "on";
    }
  }
  return out;
}

}  // namespace foundry::tty_fixture
