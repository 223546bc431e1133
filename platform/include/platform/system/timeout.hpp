// platform/system/timeout.hpp
//
// An action under a time limit. `timeout_(us, f)` runs f() and yields its result, or nothing
// when f has not finished after us microseconds: a timer thread then raises `Timeout` in the
// calling thread, which ends f at its next interruptible point (system/thread.hpp) and is caught
// by `timeout_` itself. A negative limit waits for as long as f takes; a limit of 0 yields nothing
// without running f. (The name `timeout` ends in `_`: <curses.h> defines it as a macro.)
//
//   #include <platform/system/handle.hpp>
//   namespace platform = foundry::platform;
//   platform::timeout_(1'000'000, [] { return 7; });                  // 7
//   platform::timeout_(1'000, [] { platform::threadDelay(50'000); });  // nothing, after 1 ms
//   platform::timeout_(500'000, [] { return platform::hGetChar(platform::stdin_()); });
//
// Nested limits are kept apart: each `timeout_` catches its own `Timeout` only. An f that
// catches every exception can swallow the time-out and run on.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform {

// The exception by which a time limit interrupts its action; shown as "<<timeout>>".
class Timeout : public SomeAsyncException {
 public:
  explicit Timeout(std::uint64_t key) : key_(key) {}
  // Which `timeout_` raised it.
  [[nodiscard]] std::uint64_t key() const noexcept { return key_; }
  void showsPrec(int, String& out) const override { out += U"<<timeout>>"; }

 private:
  std::uint64_t key_;
};

namespace detail {
inline std::uint64_t newTimeoutKey() {
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace detail

// f's result (`Unit` for a void f), or nothing when it did not finish within the limit.
template <class F>
auto timeout_(Int microseconds, F&& f) {
  using R0 = std::invoke_result_t<F&>;
  using R = std::conditional_t<std::is_void_v<R0>, Unit, std::decay_t<R0>>;
  auto run = [&]() -> R {
    if constexpr (std::is_void_v<R0>) {
      f();
      return Unit{};
    } else {
      return f();
    }
  };
  if (microseconds < 0) return std::optional<R>(run());
  if (microseconds == 0) return std::optional<R>();
  const ThreadId me = myThreadId();
  const std::uint64_t key = detail::newTimeoutKey();
  try {
    return mask([&](Restore restore) {
      ThreadId timer = forkIOWithUnmask([me, key, microseconds](Unmask unmask) {
        unmask([&] {
          threadDelay(microseconds);
          throwTo(me, Timeout(key));
        });
      });
      // The timer ends on every exit; killing it withdraws a `Timeout` it has not delivered.
      struct Stop {
        ThreadId t;
        ~Stop() {
          uninterruptibleMask_([this] { killThread(t); });
        }
      } stop{timer};
      return std::optional<R>(restore(run));
    });
  } catch (const Timeout& e) {
    if (e.key() != key) throw;
    return std::optional<R>();
  }
}

}  // namespace foundry::platform
