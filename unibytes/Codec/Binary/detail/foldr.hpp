// The walk over the characters of a buffer, which the right folds whose function takes the fold
// of the rest as a `platform::Lazy<B>` hand to the platform's `lazyFoldr` (core/lazy_foldr.hpp):
// a rest is decoded only when f forces it, one decoding step per character, nothing past the
// character where f stops, and a force nests on the platform's growing stack. Not to be included
// directly by users of the library.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/lazy_foldr.hpp>

#include "Codec/Binary/detail/utf8.hpp"

namespace foundry::codec_binary_unibytes::detail {

// A position in a buffer of bytes that `keep` holds alive, and the walk from it.
template <class Keep>
struct BufferWalk {
  struct Pos {
    Keep keep;
    const Word8* p;
    std::size_t size;
    std::size_t off;
  };
  explicit BufferWalk(Pos at) : pos(std::move(at)) {}
  // The next character, moving past its bytes; nothing at the end.
  std::optional<Char> next() {
    if (pos.off >= pos.size) return std::nullopt;
    Decoded d = stepIn(pos.p, pos.size, pos.off);
    pos.off += static_cast<std::size_t>(d.n);
    return d.c;
  }
  Pos pos;
};

}  // namespace foundry::codec_binary_unibytes::detail
