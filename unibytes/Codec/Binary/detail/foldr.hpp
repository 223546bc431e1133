// The right fold whose function takes the fold of the rest as a `platform::Lazy<B>`, shared by
// every module of the library. Not to be included directly by users of the library.
//
// The rest is decoded only when f forces it, one decoding step per character; the platform's
// `lazyFoldr` (core/lazy_foldr.hpp) keeps the stack constant when f forces rest after rest (past
// a few dozen nested forces it calls f twice at each character whose rest it forces, once with a
// stand-in that gives z), and decodes nothing past the character where f stops, so endless
// inputs still end.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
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

// f(c1, f(c2, ... f(cn, z))) over the characters a Walk yields: `Walk(pos)` starts one and
// `next()` gives the next character (nothing at the end).
template <class Walk, class F, class B>
B lazyFoldr(F&& f, B z, typename Walk::Pos start) {
  return platform::lazyFoldr(
      Walk(std::move(start)),
      [g = std::decay_t<F>(std::forward<F>(f))](
          platform::Char c, const platform::Lazy<B>& rest) mutable -> B { return g(c, rest); },
      std::move(z));
}

}  // namespace foundry::codec_binary_unibytes::detail
