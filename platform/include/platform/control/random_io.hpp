// platform/control/random_io.hpp
//
// `IOGenM<G>`: a mutable handle on a pure generator for drawing in I/O. Each draw of
// `uniformWord64` is an `IO` action that replaces the held generator by the one after the draw,
// so `uniformM` of any `Uniform` type runs in I/O through it.
//
//   namespace platform = foundry::platform;
//   auto h = platform::newIOGenM(platform::initStdGen());
//   platform::Word64 w = platform::uniformWord64(h)();       // a fresh word each run
//
// Thread-safety: draws from one handle on several threads are serialised; each thread gets a
// different word.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include <platform/control/io.hpp>
#include <platform/core/base.hpp>
#include <platform/numeric/random.hpp>

namespace foundry::platform {

template <IsRandomGen G>
class IOGenM {
 public:
  explicit IOGenM(G g) : cell_(std::make_shared<Cell>(std::move(g))) {}

  // One draw: the word, the held generator advanced past it.
  [[nodiscard]] Word64 draw() const {
    std::lock_guard<std::mutex> lock(cell_->mutex);
    auto [w, next] = RandomGen<G>::genWord64(cell_->gen);
    cell_->gen = std::move(next);
    return w;
  }
  // The generator held now.
  [[nodiscard]] G current() const {
    std::lock_guard<std::mutex> lock(cell_->mutex);
    return cell_->gen;
  }

 private:
  struct Cell {
    explicit Cell(G g) : gen(std::move(g)) {}
    std::mutex mutex;
    G gen;
  };
  std::shared_ptr<Cell> cell_;
};

// A new handle holding g.
template <IsRandomGen G>
[[nodiscard]] IOGenM<G> newIOGenM(G g) {
  return IOGenM<G>(std::move(g));
}

template <class G>
struct StatefulGen<IOGenM<G>> {
  static IO<Word64> uniformWord64(const IOGenM<G>& h) {
    return IO<Word64>([h] { return h.draw(); });
  }
};

}  // namespace foundry::platform
