// The pieces both wire-form benchmark programs share: the record type, the chunk walker, the
// hand loops' byte writers and readers, their output buffer, and the peers' rows (cereal's binary
// archive with libcereal-dev, msgpack-cxx with libmsgpack-cxx-dev, when their headers are
// installed).
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Data/Binary.hpp"
#include "bench_compare.hpp"
#include "chunks.hpp"

#if __has_include(<cereal/archives/binary.hpp>)
#define WIRECODEC_BENCH_CEREAL 1
#include <cereal/archives/binary.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <sstream>
#endif
#if __has_include(<msgpack.hpp>)
#define WIRECODEC_BENCH_MSGPACK 1
#ifndef MSGPACK_NO_BOOST
#define MSGPACK_NO_BOOST
#endif
#include <msgpack.hpp>
#endif

namespace foundry {
namespace bapp {
struct Point {
  platform::Int x;
  double y;
  friend bool operator==(const Point&, const Point&) = default;
#if WIRECODEC_BENCH_CEREAL
  template <class A>
  void serialize(A& a) {
    a(x, y);
  }
#endif
#if WIRECODEC_BENCH_MSGPACK
  MSGPACK_DEFINE(x, y)
#endif
};
FOUNDRY_GENERIC(Point, x, y);
}  // namespace bapp

namespace encodings {

using bapp::Point;
using platform::ByteString;
using platform::Int;
using platform::LazyByteString;
using platform::Word64;
using platform::Word8;

using bench_chunks::chunked;
using bench_chunks::consume;

// ---- Hand loops writing and reading the wire bytes ----

inline Word8* be64(Word64 v, Word8* p) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
  return p + 8;
}
inline Word64 rd64(const Word8* p) {
  Word64 v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The 25-byte form of a non-zero double (13 for zero).
inline Word8* handDouble(double x, Word8* p) {
  Word64 bits;
  std::memcpy(&bits, &x, 8);
  Word64 ef = (bits >> 52) & 0x7FF, f = bits & ((Word64{1} << 52) - 1);
  if (ef == 0 && f == 0) {
    std::memset(p, 0, 13);
    return p + 13;
  }
  Word64 m = (Word64{1} << 52) | f;
  *p++ = 1;
  *p++ = (bits >> 63) ? 0xFF : 1;
  p = be64(7, p);
  for (int i = 0; i < 7; ++i) *p++ = static_cast<Word8>(m >> (8 * i));
  return be64(static_cast<Word64>(static_cast<Int>(ef) - 1075), p);
}
inline double handReadDouble(const Word8*& p) {
  if (*p == 0) {
    p += 13;
    return 0.0;
  }
  bool neg = p[1] != 1;
  Word64 m = 0;
  for (int i = 0; i < 7; ++i) m |= Word64{p[10 + i]} << (8 * i);
  auto e = static_cast<Int>(rd64(p + 17));
  p += 25;
  double d = std::ldexp(static_cast<double>(m), static_cast<int>(e));
  return neg ? -d : d;
}

inline Word8* handUtf8(char32_t c, Word8* p) {
  if (c < 0x80) {
    *p++ = static_cast<Word8>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<Word8>(0xC0 | (c >> 6));
    *p++ = static_cast<Word8>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<Word8>(0xE0 | (c >> 12));
    *p++ = static_cast<Word8>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<Word8>(0xF0 | (c >> 18));
    *p++ = static_cast<Word8>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | (c & 0x3F));
  }
  return p;
}

// The hand loops' output, allocated afresh for each run as a hand encoder's would be.
struct Fresh {
  std::vector<Word8> bytes;
  void resize(std::size_t n) { bytes = std::vector<Word8>(n); }
  Word8* data() { return bytes.data(); }
};
inline Fresh buffer;

#if WIRECODEC_BENCH_CEREAL
// A peer row: cereal's binary archive writes or reads value; its time stands beside the wire
// form's rows.
template <class T>
void cerealRows(benchmark::State& state, const T& value, bool decodeRow) {
  std::string bytes;
  {
    std::ostringstream os;
    cereal::BinaryOutputArchive a(os);
    a(value);
    bytes = os.str();
  }
  for (auto _ : state) {
    if (decodeRow) {
      std::istringstream is(bytes);
      cereal::BinaryInputArchive a(is);
      T out;
      a(out);
      benchmark::DoNotOptimize(&out);
    } else {
      std::ostringstream os;
      cereal::BinaryOutputArchive a(os);
      a(value);
      benchmark::DoNotOptimize(os.str().size());
    }
  }
}
#endif

#if WIRECODEC_BENCH_MSGPACK
// A peer row: msgpack-cxx packs or unpacks value; its time stands beside the wire form's rows.
template <class T>
void msgpackRows(benchmark::State& state, const T& value, bool decodeRow) {
  msgpack::sbuffer packed;
  msgpack::pack(packed, value);
  for (auto _ : state) {
    if (decodeRow) {
      msgpack::object_handle h = msgpack::unpack(packed.data(), packed.size());
      T out = h.get().as<T>();
      benchmark::DoNotOptimize(&out);
    } else {
      msgpack::sbuffer b;
      msgpack::pack(b, value);
      benchmark::DoNotOptimize(b.size());
    }
  }
}
#endif

}  // namespace encodings
}  // namespace foundry
