// The process and signal operations against the plain C calls, in the same run: `forkProcess`
// and a blocking `getProcessStatus` of a child that ends at once against fork(2) and waitpid(2);
// a signal's delivery from raise(3) to the handler's action (on its own thread, through the
// runtime's dispatcher) against a sigaction(2) handler writing to a pipe, and against the same
// work done by hand (the handler writes to a pipe, a reader thread starts a thread per delivery,
// which answers through another pipe); `getProcessID` against getpid(2). ratio = the row's time
// / the raw way's.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "System/Posix/Process.hpp"
#include "System/Posix/Signals.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

namespace pr = system_posix_process;
namespace sg = system_posix_signals;

void forkAndWait(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        platform::ProcessID pid = pr::forkProcess([] {});
        benchmark::DoNotOptimize(pr::getProcessStatus(true, false, pid));
      },
      [] {
        pid_t pid = ::fork();
        if (pid == 0) ::_exit(0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        benchmark::DoNotOptimize(status);
      });
}
BENCHMARK(forkAndWait)->UseRealTime();

// The pipe the raw handler writes to.
int rawPipe[2];
void rawHandler(int) {
  char c = 's';
  [[maybe_unused]] ssize_t n = ::write(rawPipe[1], &c, 1);
}

void signalDelivery(benchmark::State& state) {
  // Ours: SIGUSR1's action, on its thread, writes to a pipe this thread reads.
  int ours[2];
  if (::pipe(ours) != 0 || ::pipe(rawPipe) != 0) std::abort();
  int w = ours[1];
  sg::Handler old = sg::installHandler(sg::sigUSR1, sg::Catch{[w] {
                                         char c = 's';
                                         [[maybe_unused]] ssize_t n = ::write(w, &c, 1);
                                       }});
  struct sigaction sa {
  }, oldRaw{};
  sa.sa_handler = rawHandler;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGUSR2, &sa, &oldRaw);
  char c;
  bench::compare(
      state,
      [&] {
        ::raise(SIGUSR1);
        benchmark::DoNotOptimize(::read(ours[0], &c, 1));
      },
      [&] {
        ::raise(SIGUSR2);
        benchmark::DoNotOptimize(::read(rawPipe[0], &c, 1));
      });
  sg::installHandler(sg::sigUSR1, old);
  ::sigaction(SIGUSR2, &oldRaw, nullptr);
  for (int fd : {ours[0], ours[1], rawPipe[0], rawPipe[1]}) ::close(fd);
}
BENCHMARK(signalDelivery)->UseRealTime();

// The hand-made dispatcher: the raw handler's pipe read by a thread that starts a detached
// thread of 256 KiB for each delivery, which writes to the answer pipe.
int answerPipe[2];
void* answer(void*) {
  char c = 'a';
  [[maybe_unused]] ssize_t n = ::write(answerPipe[1], &c, 1);
  return nullptr;
}

void signalDeliveryByHand(benchmark::State& state) {
  int ours[2];
  if (::pipe(ours) != 0 || ::pipe(rawPipe) != 0 || ::pipe(answerPipe) != 0) std::abort();
  int w = ours[1];
  sg::Handler old = sg::installHandler(sg::sigUSR1, sg::Catch{[w] {
                                         char c = 's';
                                         [[maybe_unused]] ssize_t n = ::write(w, &c, 1);
                                       }});
  struct sigaction sa {
  }, oldRaw{};
  sa.sa_handler = rawHandler;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGUSR2, &sa, &oldRaw);
  std::thread reader([] {
    char c;
    while (::read(rawPipe[0], &c, 1) == 1 && c == 's') {
      pthread_attr_t a;
      pthread_attr_init(&a);
      pthread_attr_setdetachstate(&a, PTHREAD_CREATE_DETACHED);
      pthread_attr_setstacksize(&a, 256 * 1024);
      pthread_t t;
      pthread_create(&t, &a, answer, nullptr);
      pthread_attr_destroy(&a);
    }
  });
  char c;
  bench::compare(
      state,
      [&] {
        ::raise(SIGUSR1);
        benchmark::DoNotOptimize(::read(ours[0], &c, 1));
      },
      [&] {
        ::raise(SIGUSR2);
        benchmark::DoNotOptimize(::read(answerPipe[0], &c, 1));
      });
  c = 'q';
  [[maybe_unused]] ssize_t n = ::write(rawPipe[1], &c, 1);
  reader.join();
  sg::installHandler(sg::sigUSR1, old);
  ::sigaction(SIGUSR2, &oldRaw, nullptr);
  for (int fd : {ours[0], ours[1], rawPipe[0], rawPipe[1], answerPipe[0], answerPipe[1]})
    ::close(fd);
}
BENCHMARK(signalDeliveryByHand)->UseRealTime();

void processID(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        for (int k = 0; k < 64; ++k) benchmark::DoNotOptimize(pr::getProcessID());
      },
      [] {
        for (int k = 0; k < 64; ++k) benchmark::DoNotOptimize(::getpid());
      });
}
BENCHMARK(processID);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
