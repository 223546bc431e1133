// Fuzz target of the display-form parser (platform/core/read.hpp).
//
// The first byte chooses the type; the rest is the text, one character per byte. Reading must
// not crash, overflow the stack or take time that grows faster than the text on nesting (the
// fuzzer's time-out); whatever reads shows back, and the shown text reads to an equal value that
// shows the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/read.hpp>

#include "round_trip.hpp"

namespace {

using platform::Double;
using platform::Int;
using platform::Maybe;
using platform::String;

template <class T>
void roundTrip(const String& text, bool exact) {
  Maybe<T> v = platform::readMaybe<T>(text);
  if (v) fuzz::checkShowsBack(*v, exact);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  String text(data + 1, data + size);
  // Few types, each nesting the others, so that the unit's instantiations stay cheap to compile.
  switch (data[0] % 6) {
    case 0:
      roundTrip<Int>(text, true);
      break;
    case 1:
      roundTrip<Double>(text, false);
      break;
    case 2:
      roundTrip<String>(text, true);
      break;
    case 3:
      roundTrip<std::vector<Int>>(text, true);
      break;
    case 4:
      roundTrip<Maybe<std::pair<Int, String>>>(text, true);
      break;
    default:
      roundTrip<std::vector<std::pair<Maybe<Int>, std::vector<Double>>>>(text, false);
      break;
  }
  return 0;
}
