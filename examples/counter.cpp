// counter: counts up in steps and logs each step, written against the effect interfaces.
//
// The counting code asks only for a state (the count), an environment (the settings) and a way to
// run I/O; it is then run on one concrete stack, a state over a reader over IO. A second run of the
// same code under `local` doubles the step for its part of the work.
#include <cstdio>

#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/core/show.hpp>

#include "Control/Monad/Reader/Class.hpp"
#include "Control/Monad/State/Class.hpp"

namespace foundry {
namespace p = platform;
namespace rd = control_monad_reader_class;
namespace st = control_monad_state_class;

struct Settings {
  p::Int step;
  p::Int limit;
  p::String name;
};

template <class K>
concept Counting =
    st::IsMonadState<K> && std::is_same_v<typename st::MonadState<K>::state_type, p::Int> &&
    rd::IsMonadReader<K> && std::is_same_v<typename rd::MonadReader<K>::env_type, Settings> &&
    p::IsMonadIO<K>;

template <Counting K>
p::Of<K, p::Unit> say(p::String line) {
  return p::liftIO<K>(p::io([line] { p::putStrLn(line); }));
}

// Adds the step to the count until it reaches the limit, logging every step; gives the number of
// steps taken.
template <Counting K>
p::Of<K, p::Int> countUp(p::Int steps) {
  return p::bind(rd::ask<K>(), [steps](const Settings& s) {
    return p::bind(st::get<K>(), [s, steps](p::Int n) {
      if (n >= s.limit) return p::pure<K>(steps);
      return p::then(st::modifyPrime<K>([s](p::Int v) { return v + s.step; }),
                     p::then(say<K>(s.name + U": " + p::show(n) + U" -> " + p::show(n + s.step)),
                             countUp<K>(steps + 1)));
    });
  });
}

template <Counting K>
p::Of<K, std::pair<p::Int, p::Int>> program() {
  auto doubled = [](const Settings& s) {
    return Settings{s.step * 2, s.limit * 2, s.name + U" (doubled)"};
  };
  return p::bind(countUp<K>(0), [doubled](p::Int first) {
    return p::fmap([first](p::Int second) { return std::make_pair(first, second); },
                   rd::local(doubled, countUp<K>(0)));
  });
}
}  // namespace foundry

int main() {
  using namespace foundry;
  using Stack = p::StateTK<p::Int, p::ReaderTK<Settings, p::IOK>>;
  auto action = p::runReaderT(p::runStateT(program<Stack>(), 0), Settings{3, 10, U"counter"});
  auto [steps, count] = action();
  std::printf("%lld steps of 3, then %lld steps of 6 under local; final count %lld\n",
              static_cast<long long>(steps.first), static_cast<long long>(steps.second),
              static_cast<long long>(count));
  return 0;
}
