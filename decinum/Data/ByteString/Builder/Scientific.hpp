// Data.ByteString.Builder.Scientific
//
// A decimal number written as ASCII text into the platform's byte-string builder, in exponent,
// fixed or generic form, optionally rounded half to even to a number of decimals. The text is
// the one `data_scientific::formatScientific` returns for the same arguments.
//
//   namespace bbs = foundry::data_bytestring_builder_scientific;
//   namespace platform = foundry::platform;
//   namespace data_scientific = foundry::data_scientific;
//   auto x = data_scientific::scientific(12345, -2);
//   platform::toLazyByteString(bbs::scientificBuilder(x)).toStrict().toString();   // "123.45"
//   platform::toLazyByteString(bbs::formatScientificBuilder(
//       platform::FloatFormat::Exponent, 3, x)).toStrict().toString();            // "1.234e2"
//
// The text is worked out when the builder runs. Runs of zeros are counts until they are written,
// so the fixed form of 1e1000000000 writes its zeros only as far as its output is consumed; a
// piece that does not fit its buffer goes on in the next, and the exponent is one bounded write
// (the platform's `int64Dec`). Builders are immutable and may be shared between threads.
#pragma once

#include <optional>

#include <platform/bytes/builder.hpp>
#include <platform/core/base.hpp>
#include <platform/text/float_format.hpp>

#include "Data/Scientific/detail/core.hpp"

namespace foundry::data_bytestring_builder_scientific {

// The text of s in the given format, with at most (exponent form: at least one, fixed form: at
// least none) that many decimals when `decimals` is given; "-" first for a negative number.
[[nodiscard]] platform::Builder formatScientificBuilder(platform::FloatFormat format,
                                                        std::optional<platform::Int> decimals,
                                                        const data_scientific::Scientific& s);
// `formatScientificBuilder` in the generic form without decimals.
[[nodiscard]] platform::Builder scientificBuilder(const data_scientific::Scientific& s);

}  // namespace foundry::data_bytestring_builder_scientific
