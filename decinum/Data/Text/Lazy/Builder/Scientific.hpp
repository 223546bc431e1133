// Data.Text.Lazy.Builder.Scientific
//
// A decimal number written into the platform's lazy-text builder, in exponent, fixed or generic
// form, optionally rounded half to even to a number of decimals: the text that
// `data_scientific::formatScientific` returns for the same arguments.
//
//   namespace tbs = foundry::data_text_lazy_builder_scientific;
//   namespace platform = foundry::platform;
//   namespace data_scientific = foundry::data_scientific;
//   auto x = data_scientific::scientific(-5, -2);
//   platform::toLazyText(tbs::scientificBuilder(x)).toStrict().unpack();             // U"-5.0e-2"
//   platform::toLazyText(tbs::formatScientificBuilder(
//       platform::FloatFormat::Fixed, 1, x)).toStrict().unpack();                   // U"-0.0"
//
// The text is ASCII, written by the byte-string builder of Data.ByteString.Builder.Scientific
// (so it never splits a character); zeros are written as the output is consumed. Builders are
// immutable and may be shared between threads.
#pragma once

#include <optional>

#include <platform/core/base.hpp>
#include <platform/text/builder.hpp>
#include <platform/text/float_format.hpp>

#include "Data/Scientific/detail/core.hpp"

namespace foundry::data_text_lazy_builder_scientific {

// The text of s in the given format, with that many decimals when given (see
// `data_scientific::formatScientific`).
[[nodiscard]] platform::TextBuilder formatScientificBuilder(platform::FloatFormat format,
                                                            std::optional<platform::Int> decimals,
                                                            const data_scientific::Scientific& s);
// `formatScientificBuilder` in the generic form without decimals.
[[nodiscard]] platform::TextBuilder scientificBuilder(const data_scientific::Scientific& s);

}  // namespace foundry::data_text_lazy_builder_scientific
