// The reply reader and the two reply parsers over arbitrary bytes: the first byte picks the
// reply (cursor position, foreground or background colour), the rest is what standard input
// delivers. The reader must end (at a terminator, or where the input ends), take a prefix of the
// input, and the parsers must yield at most one parse whose value reads back from its standard
// form; a cursor position is what the grammar read digit by digit gives, its numbers within
// an Int.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <platform/system/environment.hpp>

#include "System/Console/ANSI.hpp"

namespace foundry {
namespace {

namespace ansi = system_console_ansi;
using platform::Int;
using platform::String;

struct EndOfInput {};

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "replies_fuzz: %s\n", what);
    std::abort();
  }
}

String decimal(Int n) {
  String s;
  platform::showsPrec(0, n, s);
  return s;
}

String hex4(platform::Word16 v) {
  static const char32_t* digits = U"0123456789abcdef";
  String s;
  for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
  return s;
}

// The cursor grammar read the plain way: a number fits an Int when its digits without leading
// zeros are fewer than 19, or 19 that do not sort after the largest Int's; the parsed position
// and the length of the rest.
std::optional<std::pair<std::pair<Int, Int>, std::size_t>> referenceCursor(std::u32string_view s) {
  std::size_t i = 0;
  auto number = [&]() -> std::optional<Int> {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= U'0' && s[i] <= U'9') ++i;
    if (i == start) return std::nullopt;
    std::u32string_view digits = s.substr(start, i - start);
    while (digits.size() > 1 && digits.front() == U'0') digits.remove_prefix(1);
    if (digits.size() > 19 || (digits.size() == 19 && digits > U"9223372036854775807")) {
      return std::nullopt;
    }
    platform::Word64 v = 0;
    for (char32_t c : digits) v = v * 10 + (c - U'0');
    return static_cast<Int>(v);
  };
  if (s.substr(0, 2) != U"\x1B[") return std::nullopt;
  i = 2;
  std::optional<Int> row = number();
  if (!row || i == s.size() || s[i++] != U';') return std::nullopt;
  std::optional<Int> col = number();
  if (!col || i == s.size() || s[i++] != U'R') return std::nullopt;
  return std::pair{std::pair{*row, *col}, s.size() - i};
}

void checkParsers(const String& s, platform::ColorLayer layer) {
  auto cursor = ansi::cursorPosition()(0, s);
  check(cursor.size() <= 1, "two cursor parses");
  auto expected = referenceCursor(s);
  check(cursor.size() == (expected ? 1u : 0u), "a cursor parse differs from the grammar");
  if (cursor.size() == 1) {
    const auto& [pos, rest] = cursor[0];
    check(s.size() >= rest.size() && std::u32string_view(s).substr(s.size() - rest.size()) == rest,
          "the rest is no suffix");
    check(pos == expected->first && rest.size() == expected->second,
          "a cursor parse differs from the grammar");
    check(pos.first >= 0 && pos.second >= 0, "a negative position");
    auto again = ansi::cursorPosition()(0, U"\x1B[" + decimal(pos.first) + U";" +
                                               decimal(pos.second) + U"R");
    check(again.size() == 1 && again[0].first == pos && again[0].second.empty(),
          "a position does not read back");
  }
  auto colour = ansi::layerColor(layer)(0, s);
  check(colour.size() <= 1, "two colour parses");
  if (colour.size() == 1) {
    const platform::RGB<platform::Word16>& c = colour[0].first;
    String number = layer == platform::ColorLayer::ForegroundLayer ? U"10" : U"11";
    auto again = ansi::layerColor(layer)(0, U"\x1B]" + number + U";rgb:" + hex4(c.channelRed) + U"/" +
                                               hex4(c.channelGreen) + U"/" + hex4(c.channelBlue) +
                                               U"\x1B\\");
    check(again.size() == 1 && again[0].first == c, "a colour does not read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int which = data[0] % 3;
  const String input =
      platform::localeDecode(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const platform::ColorLayer layer =
      which == 1 ? platform::ColorLayer::ForegroundLayer : platform::ColorLayer::BackgroundLayer;
  const String prefix = which == 0 ? U"\x1B[" : which == 1 ? U"\x1B]10;rgb:" : U"\x1B]11;rgb:";
  const std::vector<String> terminators =
      which == 0 ? std::vector<String>{U"R"} : std::vector<String>{U"\a", U"\x1B\\"};
  std::size_t pos = 0;
  String reply;
  bool complete = true;
  try {
    reply = system_console_ansi_internal::detail::readReport(prefix, terminators, [&] {
      if (pos == input.size()) throw EndOfInput{};
      return input[pos++];
    });
  } catch (const EndOfInput&) {
    complete = false;
  }
  check(reply.size() == (complete ? pos : 0), "the reply is not what was read");
  check(input.compare(0, reply.size(), reply) == 0, "the reply is no prefix of the input");
  if (complete && reply.size() >= prefix.size() && reply.compare(0, prefix.size(), prefix) == 0) {
    bool ends = false;
    for (const String& t : terminators) {
      ends = ends || (reply.size() >= prefix.size() + t.size() &&
                      reply.compare(reply.size() - t.size(), t.size(), t) == 0);
    }
    check(ends, "a whole reply without its terminator");
  }
  checkParsers(reply, layer);
  checkParsers(input, layer);
  return 0;
}
}  // namespace foundry
