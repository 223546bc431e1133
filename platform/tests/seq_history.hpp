// An entry of a history kept in a Seq: it holds an earlier version of the sequence it is stored
// in (directly, in a vector, behind a shared pointer, or as a deferred value computed when the
// entry is made) and counts the entries alive, so that a test sees which entries are left once
// the versions are dropped.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/data/seq.hpp>

namespace foundry::platform::testing {

struct Entry {
  enum class Shape { direct, inVector, shared, deferred };
  static constexpr Shape shapes[] = {Shape::direct, Shape::inVector, Shape::shared,
                                     Shape::deferred};
  static const char* nameOf(Shape s) {
    switch (s) {
      case Shape::direct:
        return "held directly";
      case Shape::inVector:
        return "held in a vector";
      case Shape::shared:
        return "held behind a shared pointer";
      case Shape::deferred:
        return "held as a computed deferred value";
    }
    return "";
  }
  // The entries alive, on every thread.
  static inline std::atomic<long> alive{0};

  Entry(Shape s, const Seq<Entry>& earlier, int v = 0) : shape(s), value(v) {
    switch (s) {
      case Shape::direct:
        direct = earlier;
        break;
      case Shape::inVector:
        inVector.push_back(earlier);
        break;
      case Shape::shared:
        shared = std::make_shared<const Seq<Entry>>(earlier);
        break;
      case Shape::deferred:
        deferred.emplace([earlier] { return earlier; });
        (void)deferred->force();
        break;
    }
    alive.fetch_add(1, std::memory_order_relaxed);
  }
  Entry(const Entry& o)
      : shape(o.shape),
        value(o.value),
        direct(o.direct),
        inVector(o.inVector),
        shared(o.shared),
        deferred(o.deferred) {
    alive.fetch_add(1, std::memory_order_relaxed);
  }
  Entry(Entry&& o) noexcept
      : shape(o.shape),
        value(o.value),
        direct(std::move(o.direct)),
        inVector(std::move(o.inVector)),
        shared(std::move(o.shared)),
        deferred(std::move(o.deferred)) {
    alive.fetch_add(1, std::memory_order_relaxed);
  }
  Entry& operator=(const Entry&) = delete;
  ~Entry() { alive.fetch_sub(1, std::memory_order_relaxed); }

  // The version the entry holds.
  [[nodiscard]] const Seq<Entry>& earlier() const {
    switch (shape) {
      case Shape::direct:
        return direct;
      case Shape::inVector:
        return inVector.front();
      case Shape::shared:
        return *shared;
      case Shape::deferred:
        return deferred->force();
    }
    return direct;
  }

  Shape shape;
  int value;
  Seq<Entry> direct;
  std::vector<Seq<Entry>> inVector;
  std::shared_ptr<const Seq<Entry>> shared;
  std::optional<Lazy<Seq<Entry>>> deferred;
};

// A history of n entries of one shape, each holding the version before it, grown in the
// persistent spelling or the moved one.
inline Seq<Entry> history(Entry::Shape shape, int n, bool moved) {
  Seq<Entry> s;
  for (int i = 0; i < n; ++i)
    s = moved ? std::move(s).snoc(Entry(shape, s, i)) : s.snoc(Entry(shape, s, i));
  return s;
}

}  // namespace foundry::platform::testing
