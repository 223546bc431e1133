// An input range that writes to a shared log each time one of its positions is examined
// (compared with the end: a list cell looked at), as "<name><position>", so that a test sees
// which of two lists an operation examines first, and how far.
//
//   auto log = std::make_shared<std::vector<std::string>>();
//   traced::Traced<int> xs({1, 2}, "L", log);
//   xs.begin() == xs.end();          // *log == {"L0"}
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace foundry::traced {

using Log = std::shared_ptr<std::vector<std::string>>;

template <class T>
class Traced {
  struct State {
    std::vector<T> elems;
    std::string name;
    Log log;
    std::size_t pos = 0;
    bool cycle = false;
  };

 public:
  // With `cycle`, the elements repeat without end.
  Traced(std::vector<T> elems, std::string name, Log log, bool cycle = false)
      : st_(std::make_shared<State>(State{std::move(elems), std::move(name), std::move(log), 0, cycle})) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;
    iterator() = default;
    explicit iterator(State* s) : s_(s) {}
    const T& operator*() const { return s_->elems[s_->pos % s_->elems.size()]; }
    iterator& operator++() {
      ++s_->pos;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) {
      i.s_->log->push_back(i.s_->name + std::to_string(i.s_->pos));
      return i.s_->cycle ? i.s_->elems.empty() : i.s_->pos >= i.s_->elems.size();
    }

   private:
    State* s_ = nullptr;
  };
  iterator begin() const { return iterator(st_.get()); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::shared_ptr<State> st_;
};

inline Log newLog() { return std::make_shared<std::vector<std::string>>(); }

}  // namespace foundry::traced
