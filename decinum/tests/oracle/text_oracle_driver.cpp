// Reads one request a line from standard input and writes its answer a line, for
// text_oracle.py, which checks them against Python's decimal module:
//   "parse TEXT"       the reading of scientificP that takes the whole text, "c e", or "NONE";
//   "fixed K TEXT"     formatScientific Fixed (Just K) of that reading;
//   "exp K TEXT"       formatScientific Exponent (Just K) of it.
// Every answer is checked to be the same from the byte-string and lazy-text builders ("DIFFER"
// otherwise).
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <platform/core/show.hpp>
#include <platform/text/builder.hpp>

#include "Data/ByteString/Builder/Scientific.hpp"
#include "Data/Scientific/Text.hpp"
#include "Data/Text/Lazy/Builder/Scientific.hpp"

namespace foundry {
namespace ds = data_scientific;
using platform::Int;

namespace {

std::optional<ds::Scientific> whole(const std::string& text) {
  platform::String s(text.begin(), text.end());
  for (auto& [x, rest] : ds::scientificP()(0, s))
    if (rest.empty()) return x;
  return std::nullopt;
}

std::string format(platform::FloatFormat f, Int k, const ds::Scientific& x) {
  std::string eager = platform::utf8(ds::formatScientific(f, k, x));
  std::string bytes =
      platform::toLazyByteString(data_bytestring_builder_scientific::formatScientificBuilder(f, k, x))
          .toStrict()
          .toString();
  std::string text = platform::utf8(
      platform::toLazyText(data_text_lazy_builder_scientific::formatScientificBuilder(f, k, x))
          .toStrict()
          .unpack());
  return eager == bytes && eager == text ? eager : "DIFFER";
}

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string cmd, text;
    Int k = 0;
    in >> cmd;
    if (cmd != "parse") in >> k;
    in >> text;
    std::optional<ds::Scientific> x = whole(text);
    if (!x) {
      std::cout << "NONE\n";
    } else if (cmd == "parse") {
      std::cout << x->coefficient().toString() << " " << x->base10Exponent() << "\n";
    } else {
      std::cout << format(cmd == "fixed" ? platform::FloatFormat::Fixed
                                         : platform::FloatFormat::Exponent,
                          k, *x)
                << "\n";
    }
  }
  return 0;
}
