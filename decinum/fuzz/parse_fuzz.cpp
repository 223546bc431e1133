// Fuzz bytes read as text (each byte a character; bytes 0x80 and up stand for a few non-ASCII
// characters: an Arabic-Indic digit, an ideographic space, a no-break space) through
// `readsPrec` and `scientificP`. Checks: readings come shortest first; every reading of the
// whole text shows and reads back to an equal number; it formats in every form with decimals
// -3 to 20 (fixed form only for exponents below 10^4 in size), and the string form, the
// byte-string builder and the lazy-text builder give the same text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <platform/core/read.hpp>
#include <platform/text/builder.hpp>

#include "Data/ByteString/Builder/Scientific.hpp"
#include "Data/Scientific/Text.hpp"
#include "Data/Text/Lazy/Builder/Scientific.hpp"
#include "round_trip.hpp"

namespace foundry {
namespace ds = data_scientific;
using platform::Int;
using platform::String;

namespace {

void checkFormats(const ds::Scientific& x, const String& text) {
  Int e = ds::toDecimalDigits(x).second;
  for (auto f : {platform::FloatFormat::Exponent, platform::FloatFormat::Fixed,
                 platform::FloatFormat::Generic}) {
    bool fixedPossible = f != platform::FloatFormat::Exponent;
    if (f == platform::FloatFormat::Generic) fixedPossible = e >= 0 && e <= 7;
    if (fixedPossible && (e > 10000 || e < -10000)) continue;
    for (int d = -4; d <= 20; ++d) {
      std::optional<Int> decimals = d < -3 ? std::nullopt : std::optional<Int>(d);
      String eager = ds::formatScientific(f, decimals, x);
      std::string bytes = platform::toLazyByteString(
                              data_bytestring_builder_scientific::formatScientificBuilder(f, decimals, x))
                              .toStrict()
                              .toString();
      String lazy = platform::toLazyText(
                        data_text_lazy_builder_scientific::formatScientificBuilder(f, decimals, x))
                        .toStrict()
                        .unpack();
      fuzz::check(platform::utf8(eager) == bytes, "the byte builder differs", text);
      fuzz::check(lazy == eager, "the text builder differs", text);
    }
  }
}

void checkWhole(const std::vector<std::pair<ds::Scientific, String>>& rs, const String& text) {
  for (std::size_t i = 1; i < rs.size(); ++i)
    fuzz::check(rs[i].second.size() < rs[i - 1].second.size(), "readings out of order", text);
  for (const auto& [x, rest] : rs) {
    if (!rest.empty()) continue;
    String shown = platform::show(x);
    auto again = platform::readMaybe<ds::Scientific>(shown);
    fuzz::check(again.has_value(), "the shown value does not read", shown);
    fuzz::check(*again == x, "the value read back differs", shown);
    checkFormats(x, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  String text;
  for (std::size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (b < 0x80) text += static_cast<char32_t>(b);
    else if (b < 0xA0) text += U'\u0663';
    else if (b < 0xC0) text += U'\u3000';
    else text += U'\u00A0';
  }
  checkWhole(platform::readsPrec<ds::Scientific>(0, text), text);
  checkWhole(platform::readPrec_to_S(ds::scientificP(), 0, text), text);
  return 0;
}
}  // namespace foundry
