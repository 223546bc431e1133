// Fuzz target of the standard wire forms (Data.Binary.Class), lists, strings, maps, trees,
// integers, fractions and boxed arrays; decode_more_fuzz.cpp takes the other forms.
//
// The input: byte 0 picks the type (modulo 14: 0 a list of `Int` and a map from `Int` to `Int`
// (fixed forms, read over whole chunks), 1 a string, 2 a map from `Int` to strings, 3 a tree of
// `Int`, 4 an `Integer`, 8 a boxed array of strings, 10 a fraction of `Integer`s, 11 a fraction
// of `Int`s; 5 to 7, 9, 12 and 13 are decode_more_fuzz.cpp's), byte 1 the chunk size (1 to 16;
// 0: the whole input in one chunk), the rest is the data. The property is decode_property.hpp's.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "decode_property.hpp"

namespace foundry {
using decode_property::property;
using platform::ByteString;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ByteString input = ByteString::copy(data + 2, size - 2);
  std::size_t chunk = data[1] % 17;
  switch (data[0] % 14) {
    case 0:
      property<std::vector<platform::Int>>(input, chunk);
      property<std::map<platform::Int, platform::Int>>(input, chunk);
      break;
    case 1:
      property<platform::String>(input, chunk);
      break;
    case 2:
      property<std::map<platform::Int, platform::String>>(input, chunk);
      break;
    case 3:
      property<platform::Tree<platform::Int>>(input, chunk);
      break;
    case 4:
      property<platform::Integer>(input, chunk);
      break;
    case 8:
      property<platform::Array<platform::Int, platform::String>>(input, chunk);
      break;
    case 10:
      property<platform::Rational>(input, chunk);
      break;
    case 11:
      property<platform::Ratio<platform::Int>>(input, chunk);
      break;
    default:  // decode_more_fuzz.cpp's
      break;
  }
  return 0;
}
}  // namespace foundry
