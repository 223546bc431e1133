// Pieces of the readers' deep-nesting tests and of the read bench: a text of one piece repeated,
// and two forms that nest through the nodes of the header (`bind`, `fmap`), whose graph the
// reading loop cannot see, so that each level nests calls.
//
//   using platform::testing::repeat;
//   repeat(2, U"S (") + U"Z" + repeat(2, U")")  // U"S (S (Z))"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <platform/core/read.hpp>

namespace foundry::platform::testing {

template <class C>
std::basic_string<C> repeated(std::size_t n, std::basic_string_view<C> piece) {
  std::basic_string<C> out;
  out.reserve(n * piece.size());
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// n copies of piece, one after another.
inline String repeat(std::size_t n, std::u32string_view piece) { return repeated(n, piece); }
inline std::string repeat(std::size_t n, std::string_view piece) { return repeated(n, piece); }

// "Z", or "S" then another: T's successor read through `bind`, whose function maps T's own
// (deferred) reader of the rest. T counts the successors in its field n.
template <class T>
ReadPrec<T> successorsThroughBind() {
  auto succ = platform::bind(expectP(Lexeme::ident(U"S")), [](Unit) {
    return platform::fmap([](T t) { return T{t.n + 1}; }, platform::readPrec<T>());
  });
  return parens(choice(readConstructor<T>(U"Z", [] { return T{}; }), succ));
}

// The infix form "a op b" of two As at precedence p, read as a derived reader reads it: the left
// operand first, through `bind`, and each operand at one precedence more (`step`); its value is
// combine(a, b).
template <class T, class A, class F>
ReadPrec<T> infixThroughBind(int p, const char32_t* op, F combine) {
  return prec(p, platform::bind(step(platform::readPrec<A>()), [op, combine](const A& a) {
                return platform::then(
                    expectP(Lexeme::symbol(op)),
                    platform::fmap([a, combine](const A& b) { return combine(a, b); },
                                   step(platform::readPrec<A>())));
              }));
}

}  // namespace foundry::platform::testing
