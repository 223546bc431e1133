// The readers the tests of the decoder engine build on, and the boxed start of their decoders.
#pragma once

#include <optional>
#include <utility>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Get/Internal.hpp"

namespace foundry::engine {

using platform::ByteString;
using platform::Int;
using platform::Word8;

// Reads n bytes and gives them as one chunk (the first n of what readN hands over).
inline data_binary_get_internal::Get<ByteString> takeN(Int n) {
  return data_binary_get_internal::readN(n, [n](const ByteString& b) { return b.take(n); });
}

inline data_binary_get_internal::Get<Word8> byte() {
  return data_binary_get_internal::readN(1, [](const ByteString& b) { return b[0]; });
}

// A decoder of the engine started as `runGetIncremental` starts one, its value left boxed until a
// test reads it: the states and their feeding are those of `Result`, compiled once for every type.
template <class A>
class Run {
 public:
  struct DoneV {
    ByteString input;
    A value;
  };
  struct PartialV {
    data_binary_get_internal::Result d;
    Run k(std::optional<ByteString> c) const { return Run(d.partial().k(std::move(c))); }
  };
  explicit Run(data_binary_get_internal::Result d) : d_(std::move(d)) {}
  [[nodiscard]] bool isFail() const { return d_.isFail(); }
  [[nodiscard]] bool isPartial() const { return d_.isPartial(); }
  [[nodiscard]] bool isDone() const { return d_.isDone(); }
  [[nodiscard]] DoneV done() const {
    return {d_.done().input, data_binary_get_internal::unbox<A>(d_.done().value)};
  }
  [[nodiscard]] const data_binary_get_internal::Result::FailV& fail() const { return d_.fail(); }
  [[nodiscard]] PartialV partial() const { return {d_}; }

 private:
  data_binary_get_internal::Result d_;
};

template <class A>
Run<A> start(const data_binary_get_internal::Get<A>& g) {
  return Run<A>(data_binary_get_internal::latchEndOfInput(data_binary_get_internal::runToDone(g)));
}

// The same for the public decoder: started as `data_binary_get::runGetIncremental` starts one,
// offsets counted, the value boxed.
template <class A>
class PublicRun {
 public:
  using Boxed = data_binary_get::Decoder<data_binary_get_internal::Box>;
  struct DoneV {
    ByteString input;
    platform::Int64 offset;
    A value;
  };
  struct PartialV {
    Boxed d;
    PublicRun k(std::optional<ByteString> c) const {
      return PublicRun(d.partial().k(std::move(c)));
    }
  };
  explicit PublicRun(Boxed d) : d_(std::move(d)) {}
  [[nodiscard]] bool isFail() const { return d_.isFail(); }
  [[nodiscard]] bool isPartial() const { return d_.isPartial(); }
  [[nodiscard]] bool isDone() const { return d_.isDone(); }
  [[nodiscard]] DoneV done() const {
    return {d_.done().input, d_.done().offset, data_binary_get_internal::unbox<A>(d_.done().value)};
  }
  [[nodiscard]] const Boxed::FailV& fail() const { return d_.fail(); }
  [[nodiscard]] PartialV partial() const { return {d_}; }

 private:
  Boxed d_;
};

template <class A>
PublicRun<A> startPublic(const data_binary_get_internal::Get<A>& g) {
  return PublicRun<A>(
      data_binary_get::detail::boxedDecoder(data_binary_get_internal::runToDone(g)));
}

}  // namespace foundry::engine
