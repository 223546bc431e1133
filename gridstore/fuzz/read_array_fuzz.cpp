// Fuzz target of the arrays' display form read back ("array (0,2) [(0,7),(1,-8),(2,9)]").
//
// The first byte chooses the index and element types; the rest is the text, one character per
// byte. A parse that succeeds builds the array: an association out of its bounds raises the index
// error (an ErrorCall), which is expected, and so is std::bad_alloc for bounds beyond the memory
// at hand (tools/fuzz refuses single allocations over 512 MB); nothing else may escape or crash. Whatever reads shows back, and the shown text reads to an equal array that shows the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "Data/Array/Unboxed.hpp"

namespace {

using data_array_base::UArray;
using platform::Char;
using platform::Double;
using platform::Int;
using platform::Maybe;
using platform::String;

void check(bool holds, const char* property, const String& text) {
  if (holds) return;
  std::fprintf(stderr, "read_array_fuzz: %s: %s\n", property, platform::utf8(text).c_str());
  std::abort();
}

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
    return;  // bounds no machine could hold; a large allocation that succeeds is a finding
  }
  if (!v || elementCount(*v) > kRoundTripElements) return;
  String shown = platform::show(*v);
  Maybe<T> again = platform::readMaybe<T>(shown);
  check(again.has_value(), "the shown array does not read", shown);
  check(platform::show(*again) == shown, "the array read back shows differently", shown);
  if (exact) check(*again == *v, "the array read back differs", shown);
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
