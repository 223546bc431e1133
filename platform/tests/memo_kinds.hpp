// The memo cells of the collection, as one table for the tests of what they all share: each kind
// makes a cell whose computation gives f(), and the read that forces it.
//
//   for (const Kind& k : kinds()) { Read read = k.make([] { return Int{7}; }); read(); }  // 7
#pragma once

#include <algorithm>
#include <functional>
#include <ranges>
#include <string>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/data/vector.hpp>

namespace foundry::platform::testing {

// A kind of memo cell: `make(f)` is a cell whose computation gives f(), and the read of it.
using Read = std::function<Int()>;
struct Kind {
  const char* what;
  std::function<Read(Read)> make;
};

inline const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {"Lazy",
       [](Read f) {
         platform::Lazy<Int> x(f);
         return Read([x] { return x.force(); });
       }},
      {"a generated vector's element",
       [](Read f) {
         auto v = platform::Vector<Int>::generate(5, [f](Int i) { return i == 2 ? f() : i; });
         return Read([v] { return v[2]; });
       }},
      {"a copied vector's deferred element (a Lazy of the generated one)",
       [](Read f) {
         auto g = platform::Vector<Int>::generate(5, [f](Int i) { return i == 2 ? f() : i; });
         auto v = g.thaw<platform::RealWorld>().unsafeFreeze();
         return Read([v] { return v[2]; });
       }},
      // A position made again after an interruption must be the same position: a producer that
      // moved on would give position 3 the value of position 4.
      {"an endless list's element (generate)",
       [](Read f) {
         auto xs = platform::LazyList<Int>::generate(
             [f](std::size_t i) { return i == 3 ? f() : Int(i); });
         return Read([xs] { return xs[3]; });
       }},
      {"an endless list's element (endlessFrom)",
       [](Read f) {
         auto xs = platform::LazyList<Int>::endlessFrom(
             std::views::iota(Int{0}) |
             std::views::transform([f](Int i) { return i == 3 ? f() : i; }));
         return Read([xs] { return xs[3]; });
       }},
      {"a deferred lazy byte string's chunk",
       [](Read f) {
         auto s = platform::LazyByteString::deferred([f] {
           std::string bytes(static_cast<std::size_t>(std::max<Int>(f(), 0)), 'x');
           return platform::LazyByteString::fromChunks(
               {platform::ByteString::copy(bytes.data(), bytes.size())});
         });
         return Read([s] { return s.length(); });
       }},
  };
  return table;
}

}  // namespace foundry::platform::testing
