// Helpers of the text-form tests: a number from its text, and the three renderings of one format
// (the string form, the byte-string builder, the lazy-text builder) checked to agree.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <platform/bytes/builder.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>
#include <platform/text/builder.hpp>

#include "Data/ByteString/Builder/Scientific.hpp"
#include "Data/Scientific/Text.hpp"
#include "Data/Text/Lazy/Builder/Scientific.hpp"
#include "sci.hpp"

namespace foundry::sci {

using platform::FloatFormat;

// The number written in decimal ("123.45", "-1.5e7"), as read.
inline Scientific num(const char32_t* text) { return platform::read<Scientific>(text); }

// The text of x in format f with decimals d, the same from all three outputs (else a failure).
inline std::string render(FloatFormat f, std::optional<platform::Int> d, const Scientific& x) {
  std::string eager = platform::utf8(data_scientific::formatScientific(f, d, x));
  std::string bytes = platform::toLazyByteString(
                          data_bytestring_builder_scientific::formatScientificBuilder(f, d, x))
                          .toStrict()
                          .toString();
  std::string text = platform::utf8(
      platform::toLazyText(data_text_lazy_builder_scientific::formatScientificBuilder(f, d, x))
          .toStrict()
          .unpack());
  EXPECT_EQ(bytes, eager);
  EXPECT_EQ(text, eager);
  return eager;
}

}  // namespace foundry::sci
