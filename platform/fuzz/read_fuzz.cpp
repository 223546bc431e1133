// Fuzz target of the display-form parser (platform/core/read.hpp).
//
// The first byte chooses the type; the rest is the text, one character per byte. Reading must
// not crash, overflow the stack or take time that grows faster than the text on nesting (the
// fuzzer's time-out); whatever reads shows back, and the shown text reads to an equal value that
// shows the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

namespace {

using platform::Double;
using platform::Int;
using platform::Maybe;
using platform::String;

void check(bool holds, const char* property, const String& text) {
  if (holds) return;
  std::fprintf(stderr, "read_fuzz: %s: %s\n", property, platform::utf8(text).c_str());
  std::abort();
}

// Values whose type holds a floating-point number compare by their shown text: NaN is not
// equal to itself.
template <class T>
void roundTrip(const String& text, bool exact) {
  Maybe<T> v = platform::readMaybe<T>(text);
  if (!v) return;
  String shown = platform::show(*v);
  Maybe<T> again = platform::readMaybe<T>(shown);
  check(again.has_value(), "the shown value does not read", shown);
  check(platform::show(*again) == shown, "the value read back shows differently", shown);
  if (exact) check(*again == *v, "the value read back differs", shown);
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
