// platform/text/float_format.hpp
//
// The format of a decimal rendering of a real number, as the text builder's number writers take
// it: `Exponent` (one digit before the point and an exponent, "1.5e3"), `Fixed` (positional,
// "1500.0") or `Generic` (one of the two, chosen by the size of the number).
//
//   namespace platform = foundry::platform;
//   platform::FloatFormat f = platform::FloatFormat::Fixed;
#pragma once

namespace foundry::platform {

enum class FloatFormat { Exponent, Fixed, Generic };

}  // namespace foundry::platform
