// Reading an `Alignment` from fuzz text: only the four names, bare or in balanced parentheses
// with white space around the tokens, read; what reads shows back as the name. The same text,
// flowed into a paragraph and columns, renders to lines of exactly the boxes' widths.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <platform/core/chars.hpp>
#include <platform/core/read.hpp>

#include "Text/PrettyPrint/Boxes.hpp"
#include "round_trip.hpp"

// Stops the run naming the property that failed.
#define FUZZ_CHECK(cond) ::foundry::fuzz::check((cond), #cond, platform::String())

namespace foundry {
namespace tpb = text_prettyprint_boxes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  platform::String text =
      platform::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  if (auto a = platform::readMaybe<tpb::Alignment>(text)) {
    platform::String bare;
    int depth = 0;
    for (platform::Char c : text) {
      if (c == U'(') {
        FUZZ_CHECK(bare.empty());
        ++depth;
      } else if (c == U')') {
        FUZZ_CHECK(!bare.empty());
        --depth;
      } else if (!platform::isSpace(c)) {
        bare += c;
      }
    }
    FUZZ_CHECK(depth == 0);
    FUZZ_CHECK(bare == platform::show(*a));
  }
  platform::Int w = size > 0 ? data[0] % 24 : 5;
  tpb::Box p = tpb::para(tpb::center2, w, text);
  std::size_t n = 0;
  for (const platform::String& line : tpb::renderBox(p)) {
    FUZZ_CHECK(static_cast<platform::Int>(line.size()) == p.cols &&
               p.cols <= std::max<platform::Int>(w, 0));
    ++n;
  }
  FUZZ_CHECK(static_cast<platform::Int>(n) == p.rows);
  tpb::Box cs = tpb::hsep(1, tpb::bottom, tpb::columns(tpb::right, w, 3, text));
  for (const platform::String& line : tpb::renderBox(cs))
    FUZZ_CHECK(static_cast<platform::Int>(line.size()) == cs.cols);
  return 0;
}
}  // namespace foundry
