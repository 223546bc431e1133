// Helpers for the wire-form tests: the bytes a value encodes to, and decoding from given chunks.
#pragma once

#include <any>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Data/Binary.hpp"
#include "decoder_fixture.hpp"

namespace foundry {
namespace cls {

using platform::ByteString;
using platform::Int64;
using platform::String;
using platform::Word8;

// The bytes of x's wire form as one chunk.
template <class T>
ByteString enc(const T& x) {
  return data_binary::encode(x).toStrict();
}

// The wire forms of the numbers one after the other.
inline ByteString ints(std::initializer_list<platform::Int> xs) {
  ByteString out;
  for (platform::Int x : xs) out = out + enc(x);
  return out;
}

// The input cut into chunks of n bytes (n = 0: one chunk).
inline std::vector<ByteString> cut(const ByteString& b, std::size_t n) {
  if (n == 0) return {b};
  std::vector<ByteString> out;
  for (std::size_t i = 0; i < b.size(); i += n) out.push_back(b.drop(i).take(n));
  return out;
}

// The outcome of decoding a T from the chunks of b: value, offset, and what is left.
template <class T>
struct Outcome {
  bool ok = false;
  std::optional<T> value;
  Int64 offset = 0;
  String message;
  ByteString rest;
};

// The outcome of decoding with the value still boxed: every type's decoder runs through this one
// driver (feeding, offsets, outcome), so that a test instantiates only its decoder per type.
struct BoxedOutcome {
  bool ok = false;
  std::any value;
  Int64 offset = 0;
  String message;
  ByteString rest;
};

// r is a decoder started as `runGetIncremental` starts it, its value boxed.
inline BoxedOutcome decBoxed(data_binary_get_internal::Result r, const ByteString& b,
                             std::size_t chunk) {
  auto d = fixture::feed(data_binary_get::detail::boxedDecoder(std::move(r)), cut(b, chunk), true);
  BoxedOutcome o;
  if (d.isDone()) {
    o.ok = true;
    o.value = d.done().value;
    o.offset = d.done().offset;
    o.rest = d.done().input;
  } else if (d.isFail()) {
    o.offset = d.fail().offset;
    o.message = d.fail().message;
    o.rest = d.fail().input;
  }
  return o;
}

// Decodes a T from the chunks of b as `runGetIncremental(get<T>())` does, its value left boxed:
// one outcome type for cases of several types.
template <class T>
BoxedOutcome decAny(const ByteString& b, std::size_t chunk = 0) {
  return decBoxed(data_binary_get_internal::runToDone(data_binary_class::get<T>()), b, chunk);
}

// Decodes a T from the chunks of b as `runGetIncremental(get<T>())` does.
template <class T>
Outcome<T> dec(const ByteString& b, std::size_t chunk = 0) {
  BoxedOutcome bo = decAny<T>(b, chunk);
  Outcome<T> o;
  o.ok = bo.ok;
  if (bo.ok) o.value = std::any_cast<const T&>(bo.value);
  o.offset = bo.offset;
  o.message = std::move(bo.message);
  o.rest = std::move(bo.rest);
  return o;
}

// x encodes and decodes back equal over one chunk and over 1- and 7-byte chunks, consuming
// exactly its bytes.
template <class T>
void roundTrip(const T& x) {
  ByteString b = enc(x);
  for (std::size_t n : {0, 1, 7}) {
    SCOPED_TRACE(n);
    Outcome<T> o = dec<T>(b + fixture::bytes({0xAB}), n);
    ASSERT_TRUE(o.ok) << platform::utf8(o.message);
    EXPECT_TRUE(*o.value == x);
    EXPECT_EQ(o.offset, static_cast<Int64>(b.length()));
  }
}

// n zero bytes.
inline ByteString nul(std::size_t n) {
  return ByteString::create(n, [n](Word8* p) { std::memset(p, 0, n); });
}

inline std::string utf8(const String& s) { return platform::utf8(s); }

}  // namespace cls

// The names the wire-form tests use unqualified.
namespace cls::names {
using cls::dec;
using cls::enc;
using fixture::bytes;
using fixture::hex;
using platform::ByteString;
using platform::Char;
using platform::Int;
using platform::Int16;
using platform::Int32;
using platform::Int8;
using platform::Integer;
using platform::Natural;
using platform::String;
using platform::Unit;
using platform::Word16;
using platform::Word32;
using platform::Word64;
using platform::Word8;
}  // namespace cls::names
}  // namespace foundry
