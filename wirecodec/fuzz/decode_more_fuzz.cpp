// Fuzz target of the standard wire forms (Data.Binary.Class), doubles, sequences, generic sums,
// unboxed arrays and lists of empty forms; decode_fuzz.cpp takes the other forms.
//
// The input: byte 0 picks the type (modulo 14: 5 a list of doubles, 6 a sequence of optional
// `Int`s, 7 a generic sum, 9 an unboxed array of `Int32`, 12 a list of records of two unit
// fields, 13 a list of units; 0 to 4, 8, 10 and 11 are decode_fuzz.cpp's), byte 1 the chunk size
// (1 to 16; 0: the whole input in one chunk), the rest is the data. The property is
// decode_property.hpp's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "decode_property.hpp"

namespace foundry {
namespace fz {
using platform::Int;
struct Rec {
  Int a;
  platform::String b;
};
FOUNDRY_GENERIC(Rec, a, b);
struct None {};
FOUNDRY_GENERIC(None);
struct Many {
  std::vector<std::optional<Int>> xs;
  double d;
};
FOUNDRY_GENERIC(Many, xs, d);
struct Sum : std::variant<Rec, None, Many> {
  using variant::variant;
};
FOUNDRY_GENERIC_SUM(Sum);
using platform::Unit;
// A record whose form is empty (two fields, to keep the unit's compile time: ten cost 8 s).
struct U2 {
  Unit a, b;
  friend bool operator==(const U2&, const U2&) = default;
};
FOUNDRY_GENERIC(U2, a, b);
}  // namespace fz


using decode_property::property;
using platform::ByteString;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ByteString input = ByteString::copy(data + 2, size - 2);
  std::size_t chunk = data[1] % 17;
  switch (data[0] % 14) {
    case 5:
      property<std::vector<double>>(input, chunk);
      break;
    case 6:
      property<platform::Seq<std::optional<platform::Int>>>(input, chunk);
      break;
    case 7:
      property<fz::Sum>(input, chunk);
      break;
    case 9:
      property<data_array_base::UArray<platform::Int, platform::Int32>>(input, chunk);
      break;
    case 12:
      property<std::vector<fz::U2>>(input, chunk);
      break;
    case 13:
      property<std::vector<platform::Unit>>(input, chunk);
      break;
    default:  // decode_fuzz.cpp's
      break;
  }
  return 0;
}
}  // namespace foundry
