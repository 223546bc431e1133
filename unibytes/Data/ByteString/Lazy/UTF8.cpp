#include "Data/ByteString/Lazy/UTF8.hpp"

#include <cstring>

namespace foundry::data_bytestring_lazy_utf8 {

using platform::ByteString;
using platform::Char;
using platform::Int;
using platform::Int64;
using platform::LazyByteString;
using platform::Word8;

namespace detail {

bool Cursor::load() {
  auto next = rest_.uncons();
  if (!next) return false;
  chunk_ = std::move(next->first);
  rest_ = std::move(next->second);
  off_ = 0;
  return true;
}

// The sequence at the position may run past the end of the chunk: its bytes are read through
// the following chunks, each produced when the step asks for a byte of it, and the cursor then
// moves past the bytes the step took.
Decoded Cursor::stepAcross(bool countOnly) {
  ByteString c = chunk_;
  std::size_t o = off_ + 1;
  LazyByteString r = rest_;
  auto next = [&]() -> int {
    while (o >= c.size()) {
      auto u = r.uncons();
      if (!u) return -1;
      c = std::move(u->first);
      r = std::move(u->second);
      o = 0;
    }
    return c[o++];
  };
  Word8 b0 = chunk_[off_];
  Decoded d = countOnly ? Decoded{0, codec_binary_unibytes::detail::countBytes(b0, next)}
                        : codec_binary_unibytes::detail::stepBytes(b0, next);
  std::size_t k = static_cast<std::size_t>(d.n);
  while (k > chunk_.size() - off_) {
    k -= chunk_.size() - off_;
    load();  // produced by the step already
  }
  off_ += k;
  return d;
}

template <bool KeepLineFeed>
bool LineStep<KeepLineFeed>::across(LazyByteString& out) {
  if (cur.atEnd()) return false;
  std::vector<ByteString> pieces;
  while (true) {
    const ByteString& c = cur.chunk();
    std::size_t off = cur.offset();
    const void* hit = std::memchr(c.data() + off, '\n', c.size() - off);
    if (hit) {
      std::size_t i = static_cast<std::size_t>(static_cast<const Word8*>(hit) - c.data());
      ByteString piece(c.owner(), c.data() + off, i - off + (KeepLineFeed ? 1 : 0));
      cur.setOffset(i + 1);
      if (pieces.empty()) {
        out = LazyByteString::fromStrict(std::move(piece));
        return true;
      }
      pieces.push_back(std::move(piece));
      out = LazyByteString::fromChunks(pieces);
      return true;
    }
    pieces.push_back(c.drop(static_cast<Int64>(off)));
    cur.setOffset(c.size());
    if (!cur.load()) {
      out = LazyByteString::fromChunks(pieces);
      return true;
    }
  }
}

template struct LineStep<false>;
template struct LineStep<true>;

}  // namespace detail

std::optional<std::pair<Char, Int64>> decode(const LazyByteString& s) {
  detail::Cursor cur(s);
  if (cur.atEnd()) return std::nullopt;
  detail::Decoded d = cur.step();
  return std::pair<Char, Int64>{d.c, d.n};
}

std::optional<std::pair<Char, LazyByteString>> uncons(const LazyByteString& s) {
  detail::Cursor cur(s);
  if (cur.atEnd()) return std::nullopt;
  Char c = cur.step().c;
  return std::pair<Char, LazyByteString>{c, cur.remaining()};
}

namespace {
// The byte count of the first n characters (n > 0), or nothing when the input ends first.
std::optional<Int64> bytesOf(Int64 n, const LazyByteString& s) {
  detail::Cursor cur(s);
  Int64 b = 0;
  for (; n > 0; --n) {
    if (cur.atEnd()) return std::nullopt;
    b += cur.count();
  }
  return b;
}
}  // namespace

std::pair<LazyByteString, LazyByteString> splitAt(Int64 n, const LazyByteString& s) {
  if (n <= 0) return {LazyByteString(), s};
  std::optional<Int64> b = bytesOf(n, s);
  if (!b) return {s, LazyByteString()};
  return s.splitAt(*b);
}

LazyByteString take(Int64 n, const LazyByteString& s) {
  if (n <= 0) return {};
  std::optional<Int64> b = bytesOf(n, s);
  return b ? s.take(*b) : s;
}

LazyByteString drop(Int64 n, const LazyByteString& s) {
  if (n <= 0) return s;
  std::optional<Int64> b = bytesOf(n, s);
  return b ? s.drop(*b) : LazyByteString();
}

detail::Chars toString(const LazyByteString& s) { return detail::Chars(s); }

Int length_loop(Int k, const LazyByteString& s) {
  detail::Cursor cur(s);
  while (!cur.atEnd()) {
    // The characters that start at least 4 bytes before the chunk's end are counted in place;
    // the last few go through the step, which reads on into the next chunk when it must.
    const ByteString& c = cur.chunk();
    std::size_t pos = cur.offset(), size = c.size();
    std::size_t stop = size >= 3 ? size - 3 : 0;
    if (pos < stop) {
      k += codec_binary_unibytes::detail::countRun(c.data(), size, &pos, stop);
      cur.setOffset(pos);
    }
    if (cur.offset() < size) {
      cur.count();
      ++k;
    }
  }
  return k;
}

Int length(const LazyByteString& s) { return length_loop(0, s); }

detail::Lines<false> lines(const LazyByteString& s) { return detail::Lines<false>(s); }
detail::Lines<true> linesPrime(const LazyByteString& s) { return detail::Lines<true>(s); }

}  // namespace foundry::data_bytestring_lazy_utf8
