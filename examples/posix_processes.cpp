// Typed POSIX process calls: fork a child that runs /bin/sh -c through executeFile and wait for
// it, install a handler for SIGUSR1 and signal the process itself, then print the system's
// identity and a resource limit.
#include <string>

#include <platform/core/show.hpp>
#include <platform/system/mvar.hpp>

#include "System/Posix/Process.hpp"
#include "System/Posix/Resource.hpp"
#include "System/Posix/Signals.hpp"
#include "System/Posix/Unistd.hpp"

namespace foundry {
namespace pr = system_posix_process;
namespace rs = system_posix_resource;
namespace sg = system_posix_signals;
namespace un = system_posix_unistd;
}  // namespace foundry

int main() {
  using namespace foundry;
  // A child that replaces itself with the shell; the shell's status comes back.
  platform::ProcessID child = pr::forkProcess([] {
    pr::executeFile(U"/bin/sh", false, {U"-c", U"echo \"shell $$ says hello\"; exit 3"},
                    std::nullopt);
  });
  std::optional<pr::ProcessStatus> status = pr::getProcessStatus(true, false, child);
  platform::putStrLn(U"child:    " + platform::show(status));

  // A handler runs on a thread of its own; this thread waits for it on a blocking cell.
  auto delivered = platform::newEmptyMVar<sg::Signal>();
  sg::Handler previous =
      sg::installHandler(sg::sigUSR1, sg::CatchInfo{[delivered](const sg::SignalInfo& i) {
                           platform::putMVar(delivered, i.siginfoSignal);
                         }});
  sg::signalProcess(sg::sigUSR1, pr::getProcessID());
  platform::putStrLn(U"handler:  ran for signal " + platform::show(platform::takeMVar(delivered)));
  sg::installHandler(sg::sigUSR1, previous);

  // Who and what this is, and how many files it may open.
  un::SystemID id = un::getSystemID();
  platform::putStrLn(U"system:   " + id.systemName + U" " + id.release + U" on " + id.machine);
  platform::putStrLn(U"files:    " + platform::show(rs::getResourceLimit(rs::ResourceOpenFiles)));
  platform::putStrLn(U"ticks:    " + platform::show(un::getSysVar(un::ClockTick)) + U" a second");
  return status == std::optional<pr::ProcessStatus>(pr::Exited{platform::ExitFailure(3)}) ? 0 : 1;
}
