// Exceptions through a transformer stack and across threads: two brackets in a StateT over IO,
// the inner use step failing, both resources released in order (inner first); then a worker
// thread interrupted by throwTo inside generalBracket prints the exit case its release saw.
#include <cstdio>
#include <string>

#include <platform/control/io.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/core/show.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "Control/Monad/Catch.hpp"

namespace foundry {
namespace c = control_monad_catch;
using platform::IO;
using platform::IOK;
using platform::Unit;
}  // namespace foundry

int main() {
  using namespace foundry;
  using K = platform::StateTK<int, IOK>;
  const platform::CallSiteStack cs;
  auto say = [](std::string text) {
    return platform::lift<platform::StateTT<int>>(platform::io([text] { std::puts(text.c_str()); }));
  };
  auto acquire = [say](std::string name) {
    return platform::Monad<K>::then(say("acquire " + name), platform::pure<K>(name));
  };
  auto release = [say](const std::string& name) { return say("release " + name); };

  auto inner = c::bracket(cs, acquire("file"), release, [&](const std::string&) {
    return platform::Monad<K>::then(K::modify([](int n) { return n + 1; }),
                                    c::throwM<K, int>(cs, platform::userError(U"disk full")));
  });
  auto outer = c::bracket(cs, acquire("lock"), release, [&](const std::string&) { return inner; });
  auto guarded = c::tryM<platform::IOException>(cs, outer);
  auto [result, state] = platform::runStateT(guarded, 0)();
  std::printf("result: %s, state %d\n",
              result.isLeft() ? platform::utf8(result.fromLeft().show()).c_str() : "value", state);

  // A worker in generalBracket, stopped from outside.
  auto seen = platform::newEmptyMVar<std::string>();
  auto started = platform::newEmptyMVar<Unit>();
  platform::ThreadId worker = platform::forkIO([seen, started, cs] {
    auto work = c::generalBracket(
        cs, platform::pure<IOK>(0),
        [seen](int, const c::ExitCase<Unit>& ec) {
          return platform::io([seen, ec] { platform::putMVar(seen, platform::utf8(platform::show(ec))); });
        },
        [started](int) {
          return platform::io([started] {
            platform::putMVar(started, platform::unit);
            platform::threadDelay(60'000'000);
          });
        });
    try {
      work();
    } catch (const platform::AsyncException&) {
    }
  });
  platform::takeMVar(started);
  platform::killThread(worker);
  std::printf("worker released with %s\n", platform::takeMVar(seen).c_str());
  return 0;
}
