// Data.Binary.FloatCast
//
// Bit casts between floating-point numbers and unsigned words of the same width: the word holds
// exactly the bits of the IEEE 754 representation, NaN payloads and the sign of zero included.
// No value is converted numerically.
//
//   namespace fc = foundry::data_binary_floatcast;
//   fc::floatToWord(1.0f);                   // 0x3F800000
//   fc::doubleToWord(-0.0);                  // 0x8000000000000000
//   fc::wordToFloat(0x7FC00001u);            // a NaN whose payload is 1 past the quiet bit
//   fc::wordToDouble(0x3FF0000000000000);    // 1.0
#pragma once

#include <bit>

#include <platform/core/base.hpp>

namespace foundry::data_binary_floatcast {

// The bits of a single-precision float as a 32-bit word.
[[nodiscard]] constexpr platform::Word32 floatToWord(platform::Float x) noexcept {
  return std::bit_cast<platform::Word32>(x);
}
// The single-precision float with the bits of w.
[[nodiscard]] constexpr platform::Float wordToFloat(platform::Word32 w) noexcept {
  return std::bit_cast<platform::Float>(w);
}
// The bits of a double-precision float as a 64-bit word.
[[nodiscard]] constexpr platform::Word64 doubleToWord(platform::Double x) noexcept {
  return std::bit_cast<platform::Word64>(x);
}
// The double-precision float with the bits of w.
[[nodiscard]] constexpr platform::Double wordToDouble(platform::Word64 w) noexcept {
  return std::bit_cast<platform::Double>(w);
}

}  // namespace foundry::data_binary_floatcast
