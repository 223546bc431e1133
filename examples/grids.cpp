// Builds a few arrays, updates them in place and by copy, freezes them and prints them.
#include <functional>
#include <utility>
#include <vector>

#include <platform/control/st.hpp>
#include <platform/core/show.hpp>

#include "Data/Array.hpp"
#include "Data/Array/IO.hpp"
#include "Data/Array/ST.hpp"
#include "Data/Array/Unboxed.hpp"

namespace foundry {
using platform::Int;
using platform::String;
}  // namespace foundry

int main() {
  using namespace foundry;
  using B = std::pair<Int, Int>;
  using P = std::pair<Int, Int>;

  // A multiplication table, built in a state thread and frozen without a copy.
  data_array_unboxed::UArray<P, Int> table = data_array_st::runSTUArray([](auto st) {
    using S = platform::StateOf<decltype(st)>;
    auto m =
        data_array_st::newArray<data_array_st::STUArray<S, P, Int>>(st, {{1, 1}, {3, 3}}, Int{0});
    for (Int i = 1; i <= 3; ++i)
      for (Int j = 1; j <= 3; ++j) data_array_st::writeArray(st, m, P{i, j}, i * j);
    return m;
  });
  platform::putStrLn(platform::show(table));

  // A histogram by accumulation, and a copy with one bucket replaced.
  std::vector<std::pair<Int, Int>> hits{{0, 1}, {2, 1}, {2, 1}, {3, 1}, {2, 1}};
  auto histogram = data_array_unboxed::accumArray<data_array_unboxed::UArray<Int, Int>>(
      std::plus<Int>(), Int{0}, B{0, 3}, hits);
  platform::putStrLn(platform::show(histogram));
  platform::putStrLn(platform::show(
      data_array_unboxed::update(histogram, std::vector<std::pair<Int, Int>>{{1, 9}})));

  // Boxed strings, remapped onto new indices.
  auto names = data_array::listArray<data_array::Array<Int, String>>(
      B{1, 3}, std::vector<String>{U"ada", U"grace", U"edsger"});
  auto reversed = data_array::ixmap(B{1, 3}, [](Int i) { return 4 - i; }, names);
  platform::putStrLn(platform::show(data_array::elems(reversed)));

  // Bits in an I/O array, frozen by copy: later writes do not reach the copy.
  auto io = platform::ioContext;
  auto bits = data_array_io::newArray<data_array_io::IOUArray<Int, bool>>(io, B{0, 7}, false);
  for (Int k = 0; k < 8; k += 3) data_array_io::writeArray(io, bits, k, true);
  auto frozen = data_array_io::freeze<data_array_unboxed::UArray<Int, bool>>(io, bits);
  data_array_io::writeArray(io, bits, 1, true);
  platform::putStrLn(platform::show(frozen));
  platform::putStrLn(platform::show(data_array_io::getElems(io, bits)));
  return 0;
}
