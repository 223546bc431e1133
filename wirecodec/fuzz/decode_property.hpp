// The property of the fuzz targets of the standard wire forms (decode_fuzz.cpp and
// decode_more_fuzz.cpp): the data decodes alike in one chunk and in the chosen chunks (value,
// offset, or message), a state stopped half way and resumed twice gives the same outcome both
// times, and a decoded value re-encodes to bytes that decode and re-encode unchanged. An array whose bounds are negative raises its program error as the read completes,
// and one with slots left unset raises when written: alike for every chunking.
#pragma once

#include <any>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "Data/Binary.hpp"
#include "Data/Binary/Arrays.hpp"

namespace foundry::decode_property {

using platform::ByteString;
using platform::Int64;

inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

// Arrays of up to 64 MiB of slots beyond their elements are valid input; writing and reading
// such an array again adds time, not coverage, so the second round trip is left to smaller ones.
template <class T>
bool worthReencoding(const T&) {
  return true;
}
template <class I, class E>
bool worthReencoding(const platform::Array<I, E>& a) {
  return a.numElements() <= (1 << 16);
}
template <class I, class E>
bool worthReencoding(const data_array_base::UArray<I, E>& a) {
  return data_array_base::numElements(a) <= (1 << 16);
}

struct Outcome {
  bool done = false;
  Int64 offset = 0;
  platform::String message;
  ByteString reencoded;
  bool large = false;       // a value not written again (too large, or unset slots)
};

using Boxed = data_binary_get::Decoder<data_binary_get_internal::Box>;

// d fed the input's chunks from `from` on, then end of input.
inline Boxed feedFrom(Boxed d, const ByteString& input, std::size_t from, std::size_t chunk) {
  for (std::size_t i = from; d.isPartial() && i < input.size(); i += chunk) {
    auto next = d.partial().k(input.drop(static_cast<platform::Int>(i)).take(
        static_cast<platform::Int>(chunk)));
    d = std::move(next);
  }
  if (d.isPartial()) {
    auto next = d.partial().k(std::nullopt);
    d = std::move(next);
  }
  return d;
}

// The decoder of r (started as `runGetIncremental` starts one, its value boxed) fed the input in
// chunks, then end of input: one driver for every type.
inline Boxed feed(data_binary_get_internal::Result r, const ByteString& input, std::size_t chunk) {
  return feedFrom(data_binary_get::detail::boxedDecoder(std::move(r)), input, 0, chunk);
}

// The same decoder fed the first half of the chunks, and the state it then stands in resumed
// with the rest twice, one run after the other: both outcomes.
inline std::pair<Boxed, Boxed> feedTwice(data_binary_get_internal::Result r,
                                         const ByteString& input, std::size_t chunk) {
  Boxed d = data_binary_get::detail::boxedDecoder(std::move(r));
  std::size_t half = input.size() / chunk / 2 * chunk, i = 0;
  for (; d.isPartial() && i < half; i += chunk) {
    auto next = d.partial().k(input.drop(static_cast<platform::Int>(i)).take(
        static_cast<platform::Int>(chunk)));
    d = std::move(next);
  }
  Boxed first = feedFrom(d, input, i, chunk);
  return {std::move(first), feedFrom(d, input, i, chunk)};
}

// The decoder of a T, as `runGetIncremental(get<T>())` runs it, fed the input.
template <class T>
Boxed decodeIn(const ByteString& input, std::size_t chunk) {
  return feed(data_binary_get_internal::runToDone(data_binary_class::get<T>()), input, chunk);
}

template <class T>
Outcome outcomeOf(const Boxed& d) {
  // Hostile bytes are the decoder's failures: an exception out of the decoder ends the run as a
  // finding. Writing a decoded value again may raise (a boxed array's unset slots).
  Outcome o;
  if (d.isDone()) {
    const T& value = std::any_cast<const T&>(d.done().value);
    o.done = true;
    o.offset = d.done().offset;
    o.large = !worthReencoding(value);
    if (!o.large) {
      try {
        o.reencoded = data_binary::encode(value).toStrict();
      } catch (const platform::ErrorCall& e) {
        check(!e.message().empty(), "a program error without a message");
        o.large = true;
      }
    }
  } else {
    o.offset = d.fail().offset;
    o.message = d.fail().message;
  }
  return o;
}

template <class T>
Outcome run(const ByteString& input, std::size_t chunk) {
  return outcomeOf<T>(decodeIn<T>(input, chunk));
}

template <class T>
void property(const ByteString& input, std::size_t chunk) {
  Outcome whole = run<T>(input, input.length() + 1);
  auto [firstRun, secondRun] = feedTwice(
      data_binary_get_internal::runToDone(data_binary_class::get<T>()), input,
      chunk == 0 ? input.length() + 1 : chunk);
  Outcome first = outcomeOf<T>(firstRun);
  Outcome cut = outcomeOf<T>(secondRun);
  check(first.done == cut.done && first.offset == cut.offset && first.message == cut.message &&
            first.reencoded == cut.reencoded,
        "a state resumed twice ends differently");
  check(whole.done == cut.done, "one chunk and the chunks end differently");
  check(whole.offset == cut.offset, "one chunk and the chunks end at different offsets");
  check(whole.message == cut.message, "one chunk and the chunks fail differently");
  if (whole.large) return;
  check(whole.offset >= 0 && whole.offset <= input.length(), "the offset is outside the data");
  if (!whole.done) return;
  check(whole.reencoded == cut.reencoded, "one chunk and the chunks decode different values");
  // Decoded again in one chunk, as `decodeOrFail` decodes it.
  auto again = decodeIn<T>(whole.reencoded, whole.reencoded.length() + 1);
  check(again.isDone(), "a re-encoded value does not decode");
  check(again.done().offset == whole.reencoded.length(),
        "a re-encoded value does not decode to its end");
  check(data_binary::encode(std::any_cast<const T&>(again.done().value)).toStrict() ==
            whole.reencoded,
        "a re-encoded value encodes differently");
}

}  // namespace foundry::decode_property
