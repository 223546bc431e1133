// Data/Array/Base/detail/text.hpp
//
// Internal part of module Data.Array.Base: the text form of immutable arrays and its parse. Not
// to be included directly: include "Data/Array/Base.hpp".
#pragma once

#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base/detail/immutable.hpp"
#include "Data/Array/Base/detail/unboxed.hpp"

namespace foundry {
namespace data_array_base {

// Appends the text form of a: "array ", the bounds as a pair, " ", and the list of
// (index, element) pairs in index order, all parts at precedence 0; in parentheses when d > 10.
// Elements are read with `!`.
template <IsIArray A>
  requires platform::IsShow<ArrayIndex<A>> && platform::IsShow<ArrayElem<A>>
void showsIArray(int d, const A& a, platform::String& out) {
  platform::showParen(d > 10, out, [&] {
    BoundsOf<A> b = bounds(a);
    platform::Int n = numElements(a);
    out += U"array ";
    platform::showsPrec(0, b, out);
    out += U" [";
    bool first = true;
    for (const ArrayIndex<A>& i : platform::indexRange(b)) {
      if (!first) out += U',';
      first = false;
      out += U'(';
      platform::showsPrec(0, i, out);
      out += U',';
      ArrayElem<A> e = unsafeAt(a, safeIndex(b, n, i));
      platform::showsPrec(0, e, out);
      out += U')';
    }
    out += U']';
  });
}

namespace detail {

// The array that `array` builds from bounds and associations read from a text, with every index
// turned into its offset before anything is allocated: an association outside the bounds fails
// (see `safeIndex`) without first allocating the array its bounds name.
template <IsIArray A>
[[nodiscard]] A arrayFromText(const BoundsOf<A>& b,
                              const std::vector<std::pair<ArrayIndex<A>, ArrayElem<A>>>& as) {
  platform::Int n = safeRangeSize(b);
  std::vector<std::pair<platform::Int, ArrayElem<A>>> offsets;
  offsets.reserve(as.size());
  for (const auto& [i, e] : as) offsets.emplace_back(safeIndex(b, n, i), e);
  return unsafeArray<A>(b, offsets);
}

}  // namespace detail

// The parser of the text form that `showsIArray` writes: the identifier "array" at precedence 10
// (bare, or inside any number of parentheses), then the bounds pair and the association list,
// each at precedence 11, with white space allowed before every lexeme. The array is built as
// `array` builds it, when the parse succeeds: associations outside the bounds fail there, with
// the failures of `safeIndex`, before the array is allocated, and a negative range size with
// "Negative range size". Positions that no association names cost an unboxed array no memory
// until written, so the memory an unboxed array read from a text occupies grows with the
// associations the text lists, not with its bounds.
template <IsIArray A>
  requires platform::IsRead<ArrayIndex<A>> && platform::IsRead<ArrayElem<A>>
[[nodiscard]] platform::ReadPrec<A> readIArray() {
  using I = ArrayIndex<A>;
  using E = ArrayElem<A>;
  using Bs = std::pair<I, I>;
  using Assocs = std::vector<std::pair<I, E>>;
  auto body =
      platform::bind(platform::expectP(platform::Lexeme::ident(U"array")), [](platform::Unit) {
        return platform::bind(platform::step(platform::readPrec<Bs>()), [](const Bs& b) {
          return platform::bind(
              platform::step(platform::readPrec<Assocs>()), [b](const Assocs& as) {
                return platform::pure<platform::ReadPrecK>(detail::arrayFromText<A>(b, as));
              });
        });
      });
  return platform::parens(platform::prec(10, body));
}

}  // namespace data_array_base

// The text form of unboxed arrays: `showsIArray`.
template <class I, class E>
  requires platform::IsShow<I> && platform::IsShow<E>
struct platform::Show<data_array_base::UArray<I, E>> {
  static void showsPrec(int d, const data_array_base::UArray<I, E>& a, String& out) {
    data_array_base::showsIArray(d, a, out);
  }
};

// The parse of unboxed arrays: `readIArray`.
template <class I, class E>
  requires platform::IsRead<I> && platform::IsRead<E>
struct platform::Read<data_array_base::UArray<I, E>> {
  static ReadPrec<data_array_base::UArray<I, E>> readPrec() {
    return data_array_base::readIArray<data_array_base::UArray<I, E>>();
  }
};
}  // namespace foundry
