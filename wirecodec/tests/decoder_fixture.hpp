// Helpers for driving decoders in tests: byte-string literals and feeding chunk by chunk.
#pragma once

#include <any>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Data/Binary/Get.hpp"

namespace foundry::fixture {

using platform::ByteString;
using platform::Word8;

inline ByteString bytes(std::initializer_list<int> xs) {
  std::vector<Word8> v;
  for (int x : xs) v.push_back(static_cast<Word8>(x));
  return ByteString::pack(v);
}

inline ByteString zeros(std::size_t n, Word8 fill = 0) {
  return ByteString::create(n, [&](Word8* p) {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<Word8>(fill + i);
  });
}

inline std::string hex(const ByteString& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (Word8 x : b) {
    if (!out.empty()) out += ' ';
    out += digits[x >> 4];
    out += digits[x & 15];
  }
  return out;
}

// Feeds the chunks in order to a decoder (internal or public) while it waits, then end of input
// if `eof`.
template <class Decoder>
Decoder feed(Decoder d, const std::vector<ByteString>& chunks, bool eof) {
  for (const auto& c : chunks) {
    if (!d.isPartial()) return d;
    auto next = d.partial().k(c);
    d = std::move(next);
  }
  if (eof && d.isPartial()) {
    auto next = d.partial().k(std::nullopt);
    d = std::move(next);
  }
  return d;
}

// The decoder r (started as `runGetIncremental` starts one, its value boxed) fed the chunks of s,
// then end of input, as `runGet` feeds it: one driver for every type.
inline data_binary_get::Decoder<data_binary_get_internal::Box> feedBoxed(
    data_binary_get_internal::Result r, platform::LazyByteString s) {
  auto d = data_binary_get::detail::boxedDecoder(std::move(r));
  while (d.isPartial()) {
    auto step = s.uncons();
    auto next = step ? d.partial().k(step->first) : d.partial().k(std::nullopt);
    d = std::move(next);
    if (step) s = step->second;
  }
  return d;
}

// The value g decodes from s, as `runGet` gives it (and its program error on failure), with the
// feeding compiled once for every type.
template <class A>
A runGet(const data_binary_get::Get<A>& g, const platform::LazyByteString& s) {
  auto d = feedBoxed(data_binary_get_internal::runToDone(g), s);
  if (d.isFail()) data_binary_get::detail::runGetFailed(d.fail().offset, d.fail().message);
  return std::any_cast<const A&>(d.done().value);
}

}  // namespace foundry::fixture
