// Byte inputs written in hexadecimal ("E2 82 | AC": a vertical bar marks a chunk boundary),
// as byte lists, strict and lazy byte strings, and helpers to read results back.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/list.hpp>

#include "counting.hpp"

namespace foundry::fixture {

using platform::ByteString;
using platform::Char;
using platform::LazyByteString;
using platform::String;
using platform::Word8;
using Bytes = std::vector<Word8>;

inline std::vector<Bytes> hexChunks(std::string_view s) {
  std::vector<Bytes> chunks(1);
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '|') {
      chunks.emplace_back();
      ++i;
    } else if (c == ' ') {
      ++i;
    } else {
      chunks.back().push_back(
          static_cast<Word8>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)));
      i += 2;
    }
  }
  return chunks;
}

inline Bytes hex(std::string_view s) {
  Bytes out;
  for (const Bytes& c : hexChunks(s)) out.insert(out.end(), c.begin(), c.end());
  return out;
}

inline ByteString strict(std::string_view s) { return ByteString::pack(hex(s)); }

// The chunks of s, each produced on demand and counted in *runs.
inline LazyByteString lazy(std::string_view s, std::shared_ptr<int> runs = std::make_shared<int>(0),
                           std::optional<std::size_t> failAt = std::nullopt) {
  return platform::testing::producedChunks(hexChunks(s), std::move(runs), failAt);
}

// Every way of cutting the bytes into non-empty chunks (for up to 12 bytes).
inline std::vector<LazyByteString> everyChunking(const Bytes& b) {
  std::vector<LazyByteString> out;
  if (b.empty()) return {LazyByteString()};
  std::size_t cuts = b.size() - 1;
  for (std::size_t mask = 0; mask < (std::size_t{1} << cuts); ++mask) {
    std::vector<ByteString> chunks;
    std::size_t start = 0;
    for (std::size_t i = 0; i < cuts; ++i) {
      if (mask & (std::size_t{1} << i)) {
        chunks.push_back(ByteString::copy(b.data() + start, i + 1 - start));
        start = i + 1;
      }
    }
    chunks.push_back(ByteString::copy(b.data() + start, b.size() - start));
    out.push_back(LazyByteString::fromChunks(chunks));
  }
  return out;
}

inline std::string hexOf(const Bytes& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (Word8 x : b) {
    if (!out.empty()) out += ' ';
    out += digits[x >> 4];
    out += digits[x & 15];
  }
  return out;
}
inline std::string hexOf(const ByteString& b) { return hexOf(b.unpack()); }
inline std::string hexOf(const LazyByteString& b) { return hexOf(b.toStrict()); }

template <class R>
String str(R&& r) {
  return platform::collect<String>(std::forward<R>(r));
}

}  // namespace foundry::fixture
