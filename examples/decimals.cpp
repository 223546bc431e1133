// Exact decimal numbers: sums that are exact, fractions with and without a finite expansion,
// rounding half to even, conversions that decide far-out values without building them, the text
// forms (read, shown in three formats, rounded) and the binary form.
#include <cstdio>
#include <string>

#include <platform/core/exception.hpp>

#include "Data/Binary.hpp"
#include "Data/ByteString/Builder/Scientific.hpp"
#include "Data/Scientific.hpp"
#include "Data/Scientific/Binary.hpp"
#include "Data/Scientific/Text.hpp"

namespace foundry {
namespace ds = data_scientific;
using platform::Int;
using platform::Integer;

namespace {

std::string show(const ds::Scientific& s) {
  return "(" + s.coefficient().toString() + ", " + std::to_string(s.base10Exponent()) + ")";
}

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  // 0.1 + 0.2 == 0.3 exactly, unlike binary floating point.
  ds::Scientific tenth = ds::scientific(1, -1), fifth = ds::scientific(2, -1);
  ds::Scientific sum = tenth + fifth;
  std::printf("0.1 + 0.2 = %s, equal to 0.3: %s (doubles: %s)\n", show(sum).c_str(),
              sum == ds::scientific(3, -1) ? "yes" : "no", 0.1 + 0.2 == 0.3 ? "yes" : "no");

  // 1/8 has a finite expansion; 1/3 has none and is refused.
  std::printf("1/8 = %s\n", show(ds::fromRational(platform::ratio(Integer(1), Integer(8)))).c_str());
  try {
    (void)(ds::scientific(1, 0) / ds::scientific(3, 0));
  } catch (const platform::ErrorCall& e) {
    std::printf("1/3 refused: %.60s...\n", platform::utf8(e.message()).c_str());
  }
  auto [third, start] = ds::fromRationalRepetendUnlimited(platform::ratio(Integer(1), Integer(3)));
  std::printf("1/3 by long division: %s, repeating from fractional digit %lld\n", show(third).c_str(),
              static_cast<long long>(*start));

  // Rounding to an integer sends exact halves to the even neighbour.
  for (Int c : {25, 35, -25, 26}) {
    ds::Scientific x = ds::scientific(c, -1);
    std::printf("round %s = %s\n", show(x).c_str(), platform::round<Integer>(x).toString().c_str());
  }

  // Conversions to floating point and to bounded integers.
  std::printf("toRealFloat (15, -1) = %g\n", ds::toRealFloat<double>(ds::scientific(15, -1)));
  std::printf("toRealFloat (1, 1000000000) = %g\n",
              ds::toRealFloat<double>(ds::scientific(1, 1000000000)));
  std::optional<Int> big = ds::toBoundedInteger<Int>(ds::scientific(1, 1000000000));
  std::printf("toBoundedInteger<Int> (1, 1000000000) = %s, decided from the exponent\n",
              big ? std::to_string(*big).c_str() : "nothing");
  std::printf("toBoundedInteger<Int> (1200, -2) = %lld\n",
              static_cast<long long>(*ds::toBoundedInteger<Int>(ds::scientific(1200, -2))));
  std::printf("fromFloatDigits 0.1 = %s\n", show(ds::fromFloatDigits(0.1)).c_str());

  // Texts read exactly as written, then shown in the three formats, with and without decimals.
  using platform::FloatFormat;
  for (const char32_t* text : {U"123.456", U"-0.00125", U"6.02214076e23", U" ( 2.50 )"}) {
    ds::Scientific x = platform::read<ds::Scientific>(text);
    std::printf("%-16s read as %-16s shown %s\n", platform::utf8(text).c_str(), show(x).c_str(),
                platform::utf8(platform::show(x)).c_str());
    for (auto [name, f] : {std::pair{"Exponent", FloatFormat::Exponent},
                           std::pair{"Fixed", FloatFormat::Fixed},
                           std::pair{"Generic", FloatFormat::Generic}}) {
      std::printf("  %-8s %-28s with 2 decimals %s\n", name,
                  platform::utf8(ds::formatScientific(f, std::nullopt, x)).c_str(),
                  platform::utf8(ds::formatScientific(f, 2, x)).c_str());
    }
  }
  // The byte-string builder writes the same text; a huge fixed form is written as consumed.
  platform::LazyByteString huge = platform::toLazyByteString(
      data_bytestring_builder_scientific::formatScientificBuilder(FloatFormat::Fixed, std::nullopt,
                                                                  ds::scientific(1, 1000000000)));
  std::printf("1e1000000000 in fixed form starts %s...\n",
              huge.take(24).toStrict().toString().c_str());

  // The binary form keeps the representation: 2.50 comes back as (250, -2), not 2.5.
  ds::Scientific x = platform::read<ds::Scientific>(U"2.50");
  platform::LazyByteString bytes = data_binary::encode(x);
  std::string hex;
  for (platform::Word8 b : bytes.toStrict().unpack()) {
    char h[4];
    std::snprintf(h, sizeof h, "%02X ", b);
    hex += h;
  }
  std::printf("encode 2.50 = %sdecodes to %s\n", hex.c_str(),
              show(data_binary::decode<ds::Scientific>(bytes)).c_str());
  return 0;
}
