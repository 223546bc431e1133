// Fuzz target of the arrays' display form read back ("array (0,2) [(0,7),(1,-8),(2,9)]").
//
// The first byte chooses the index and element types; the rest is the text, one character per
// byte. A parse that succeeds builds the array: an association out of its bounds raises the index
// error (an ErrorCall) before the array is allocated, which is expected, and so is std::bad_alloc
// for bounds beyond the address space at hand (tools/fuzz refuses single allocations over
// 512 MB); nothing else may escape or crash. Positions that no association names occupy no
// memory, so the fuzzer's memory limit holds for texts that name many huge arrays.
// Whatever reads shows back, and the shown text reads to an equal array that shows the same.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/core/read.hpp>

#include "Data/Array/Unboxed.hpp"
#include "round_trip.hpp"

namespace foundry {
namespace {

using data_array_base::UArray;
using platform::Char;
using platform::Double;
using platform::Int;
using platform::Maybe;
using platform::String;

template <class A>
Int elementCount(const A& a) {
  return data_array_base::numElements(a);
}
template <class A>
Int elementCount(const std::vector<A>& as) {
  Int n = 0;
  for (const A& a : as) n += elementCount(a);
  return n;
}

// Arrays larger than this are read but not shown back: their text would be the fuzzer's own cost.
constexpr Int kRoundTripElements = 1 << 16;

template <class T>
void roundTrip(const String& text, bool exact) {
  Maybe<T> v;
  try {
    v = platform::readMaybe<T>(text);
  } catch (const platform::ErrorCall&) {
    return;  // an association outside the bounds
  } catch (const std::bad_alloc&) {
    return;  // bounds beyond the memory at hand
  }
  if (v && elementCount(*v) <= kRoundTripElements) fuzz::checkShowsBack(*v, exact);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  String text(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      roundTrip<UArray<Int, Int>>(text, true);
      break;
    case 1:
      roundTrip<UArray<std::pair<Int, Char>, Double>>(text, false);
      break;
    default:
      roundTrip<std::vector<UArray<Int, Int>>>(text, true);
      break;
  }
  return 0;
}
}  // namespace foundry
