// Test helpers that count what a computation asks of its input: lazy byte strings whose chunks
// come from producers that count their runs (and can fail), and an input range that counts the
// elements it hands out.
//
//   auto runs = std::make_shared<int>(0);
//   auto s = platform::testing::producedChunks({{0x61}, {0x62}}, runs);
//   s.uncons();                                  // *runs == 1: the first chunk only
//   platform::testing::CountingInput<char32_t> in(U"ab");
//   *in.begin();                                 // in.handedOut() == 1
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>

namespace foundry::platform::testing {

// The failure of a chunk producer that was told to fail.
struct ProducerFailure : std::runtime_error {
  ProducerFailure() : std::runtime_error("chunk producer failed") {}
};

// A lazy byte string of the given chunks (empty ones are left out by the platform). Each
// position is produced by a step of its own, run when the position is first examined; every
// run, the end's included, adds 1 to *runs. The step for chunk number `failAt` (counting from
// 0; the end when it equals the number of chunks) throws `ProducerFailure` instead, and so does
// every later examination of it. With `cycle`, the chunks repeat without end.
inline LazyByteString producedChunks(std::vector<std::vector<Word8>> chunks,
                                     std::shared_ptr<int> runs,
                                     std::optional<std::size_t> failAt = std::nullopt,
                                     bool cycle = false) {
  struct Source {
    std::vector<ByteString> chunks;
    std::shared_ptr<int> runs;
    std::optional<std::size_t> failAt;
    bool cycle;
  };
  auto src = std::make_shared<Source>();
  for (const auto& c : chunks) src->chunks.push_back(ByteString::pack(c));
  src->runs = std::move(runs);
  src->failAt = failAt;
  src->cycle = cycle;
  struct Step {
    std::shared_ptr<Source> src;
    std::size_t i;
    LazyByteString operator()() const {
      ++*src->runs;
      if (src->failAt && i == *src->failAt) throw ProducerFailure();
      std::size_t n = src->chunks.size();
      if (i >= n && (!src->cycle || n == 0)) return {};
      return LazyByteString::chunk(src->chunks[i % n], LazyByteString::deferred(Step{src, i + 1}));
    }
  };
  return LazyByteString::deferred(Step{std::move(src), 0});
}

// A single-pass input range over a copy of the elements that counts how many it hands out
// (each dereference counts once). With `cycle`, the elements repeat without end.
template <class T>
class CountingInput {
  struct State {
    std::vector<T> elems;
    std::size_t handedOut;
    std::size_t pos;
    bool cycle;
  };

 public:
  template <class Range>
  explicit CountingInput(const Range& elems, bool cycle = false)
      : st_(std::make_shared<State>(State{{std::begin(elems), std::end(elems)}, 0, 0, cycle})) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;
    iterator() = default;
    explicit iterator(State* s) : s_(s) {}
    T operator*() const {
      ++s_->handedOut;
      return s_->elems[s_->pos % s_->elems.size()];
    }
    iterator& operator++() {
      ++s_->pos;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) {
      return !i.s_->cycle ? i.s_->pos >= i.s_->elems.size() : i.s_->elems.empty();
    }

   private:
    State* s_ = nullptr;
  };

  iterator begin() const { return iterator(st_.get()); }
  std::default_sentinel_t end() const { return {}; }
  // The number of elements handed out so far.
  [[nodiscard]] std::size_t handedOut() const { return st_->handedOut; }

 private:
  std::shared_ptr<State> st_;
};

}  // namespace foundry::platform::testing
