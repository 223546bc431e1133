// Fuzz target of the standard wire forms (Data.Binary.Class), lists, strings, maps, trees and
// integers; decode_more_fuzz.cpp takes the other forms.
//
// The input: byte 0 picks the type (a list of `Int`, a string, a map from `Int` to strings, a
// tree of `Int`, an `Integer`; the values 5 to 9, modulo 10, are decode_more_fuzz.cpp's), byte 1
// the chunk size (1 to 16; 0: the whole input in one chunk), the rest is the data. The property
// is decode_property.hpp's.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "decode_property.hpp"

using decode_property::property;
using platform::ByteString;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ByteString input = ByteString::copy(data + 2, size - 2);
  std::size_t chunk = data[1] % 17;
  switch (data[0] % 10) {
    case 0:
      property<std::vector<platform::Int>>(input, chunk);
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
    default:  // decode_more_fuzz.cpp's
      break;
  }
  return 0;
}
