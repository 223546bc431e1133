// Readers shared by the parse tests: a constructor form and a record form, with display forms
// written as Show writes them, and a reader that finds every parse twice. (The readers' bodies
// stand in namespace platform, so they name its combinators unqualified.)
#pragma once

#include <string>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

namespace foundry {
namespace {

inline std::string s(const platform::String& x) { return platform::utf8(x); }

struct Box {
  platform::Int n;
  friend bool operator==(const Box&, const Box&) = default;
};
struct Point {
  platform::Int x;
  bool y;
  friend bool operator==(const Point&, const Point&) = default;
};
// A reader that finds every parse twice.
struct Twice {
  platform::Int v;
  friend bool operator==(const Twice&, const Twice&) = default;
};

}  // namespace

template <>
struct platform::Read<Box> {
  static ReadPrec<Box> readPrec() {
    return parens(readConstructor<Box, Int>(U"Box", [](Int n) { return Box{n}; }));
  }
};

template <>
struct platform::Read<Point> {
  static ReadPrec<Point> readPrec() {
    return parens(readRecord<Point, Int, bool>(U"Point", {U"x", U"y"},
                                               [](Int x, bool y) { return Point{x, y}; }));
  }
};

template <>
struct platform::Read<Twice> {
  static ReadPrec<Twice> readPrec() {
    auto one = platform::fmap([](Int v) { return Twice{v}; }, platform::readPrec<Int>());
    return choice(one, one);
  }
};
}  // namespace foundry
