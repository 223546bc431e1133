/*
 * Turns a decimal number into a lazy-text builder by passing the bytes of the byte-string builder
 * on as text; the short form goes through the full one, so both share a single conversion.
 */
#include "Data/Text/Lazy/Builder/Scientific.hpp"

#include "Data/ByteString/Builder/Scientific.hpp"

namespace foundry::data_text_lazy_builder_scientific {

platform::TextBuilder formatScientificBuilder(platform::FloatFormat format,
                                              std::optional<platform::Int> decimals,
                                              const data_scientific::Scientific& s) {
  // ASCII only: every buffer ends between characters.
  return platform::TextBuilder::unsafeFromBuilder(
      data_bytestring_builder_scientific::formatScientificBuilder(format, decimals, s));
}

platform::TextBuilder scientificBuilder(const data_scientific::Scientific& s) {
  // No decimals are given, so nothing is rounded.
  return formatScientificBuilder(platform::FloatFormat::Generic, std::nullopt, s);
}

}  // namespace foundry::data_text_lazy_builder_scientific
