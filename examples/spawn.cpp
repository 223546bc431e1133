// Child processes: a command's output captured, a text piped through tr, the error of a program
// that cannot be started (reported as a failed spawn, not as a child that exits at once), and a
// long-running child terminated and reaped.
#include <cstdio>
#include <string>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

#include "System/Process.hpp"

namespace foundry {
namespace sp = system_process;
using platform::String;
}  // namespace foundry

int main() {
  using namespace foundry;
  // Run a command and capture what it writes.
  String listing = sp::readProcess(U"/bin/sh", {U"-c", U"echo one; echo two"}, U"");
  std::printf("captured: %s", platform::utf8(listing).c_str());

  // Pipe a text through tr: the input is written while another thread drains the output.
  String upper = sp::readProcess(U"tr", {U"a-z", U"A-Z"}, U"through the pipe\n");
  std::printf("tr:       %s", platform::utf8(upper).c_str());

  // Output and error output together, with the exit code instead of an exception.
  auto [code, out, err] =
      sp::readProcessWithExitCode(U"/bin/sh", {U"-c", U"echo out; echo err >&2; exit 3"}, U"");
  std::printf("status:   %s, out %s, err %s\n", platform::utf8(platform::show(code)).c_str(),
              platform::utf8(platform::show(out)).c_str(),
              platform::utf8(platform::show(err)).c_str());

  // A program that does not exist: the spawn itself fails, naming the step that failed.
  try {
    sp::callProcess(U"/no/such/program", {U"--help"});
  } catch (const platform::IOException& e) {
    std::printf("failed:   %s\n", e.what());
  }
  // A failing exit of a runner that tests the code names the command as the user would type it.
  try {
    sp::callCommand(U"exit 2");
  } catch (const platform::IOException& e) {
    std::printf("exit:     %s\n", e.what());
  }
  std::printf("shown:    %s\n",
              platform::utf8(sp::showCommandForUser(U"grep", {U"-e", U"it's here"})).c_str());

  // A long-running child: asked to terminate, then reaped; its code tells the signal.
  sp::ProcessHandle sleeper = sp::spawnProcess(U"sleep", {U"60"});
  std::printf("running:  %s\n", sp::getProcessExitCode(sleeper) ? "no" : "yes");
  sp::terminateProcess(sleeper);
  std::printf("ended:    %s\n",
              platform::utf8(platform::show(sp::waitForProcess(sleeper))).c_str());
  return 0;
}
