/*
 * Builds control sequences as strings and writes nothing itself. Cursor, scroll and erase codes
 * are a prefix, decimal parameters and a final letter; titles, links and colour requests use the
 * operating system command form, closed by "\ESC\\". For graphic rendition, sgrNumbers turns one
 * command into plain numbers or a parameter with sub-parameters, and the three public functions on
 * SGR shape that result. Positions come in counted from 0 and are written from 1. The codes
 * without arguments are kept in function-local statics and handed out as copies.
 */
#include "System/Console/ANSI/Codes.hpp"

#include <charconv>

#include <platform/core/show.hpp>
#include <platform/core/unicode_print.hpp>

namespace foundry::system_console_ansi_codes {

namespace {

// The longest 64-bit value takes 20 characters with its sign, so the buffer cannot run out and the
// error in r needs no test. The output is ASCII, so appending it widens each char to the same code
// point.
void appendDecimal(Int n, String& out) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// n + 1 in decimal, also for the largest Int, whose successor is written as the word it is.
void appendOneBased(Int n, String& out) {
  char buf[24];
  // Below -1 the signed sum cannot overflow. From -1 up the sum is unsigned: -1 becomes the
  // largest word and wraps to 0, and 4 gives 5.
  auto r = n < -1 ? std::to_chars(buf, buf + sizeof buf, n + 1)
                  : std::to_chars(buf, buf + sizeof buf, static_cast<platform::Word64>(n) + 1);
  out.append(buf, r.ptr);
}

void appendParam(const CsiParam& p, String& out) {
  appendDecimal(p.value, out);
  for (const std::optional<Int>& s : p.subParams) {
    // The colon is written even for an absent value, because position carries meaning: 2, nothing,
    // 255, 0, 0 under 58 becomes "58:2::255:0:0".
    out += U':';
    if (s) appendDecimal(*s, out);
  }
}

// "\ESC[" n final, or nothing for 0.
String counted(Int n, char32_t final) {
  // Terminals read a parameter of 0 in these codes as 1, so a move by nothing has to be an empty
  // string. A negative n is written with its sign.
  if (n == 0) return String();
  String out = U"\x1B[";
  appendDecimal(n, out);
  out += final;
  return out;
}

// A code built once, on first use.
#define CONSTANT_CODE(name, text)   \
  String name() {                   \
    static const String code(text); \
    return code;                    \
  }

}  // namespace

// With no parameters the prefix is followed directly by final, which is how private modes such as
// "?25h" are passed whole.
String csi(const std::vector<Int>& params, const String& final) {
  String out = U"\x1B[";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += U';';
    appendDecimal(params[i], out);
  }
  out += final;
  return out;
}

// Semicolons separate parameters here, while appendParam puts colons inside one.
String csiPrime(const std::vector<CsiParam>& params, const String& final) {
  String out = U"\x1B[";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += U';';
    appendParam(params[i], out);
  }
  out += final;
  return out;
}

String osc(const String& command, const String& argument) {
  return U"\x1B]" + command + U";" + argument + U"\x1B\\";
}

String cursorUpCode(Int n) { return counted(n, U'A'); }
String cursorDownCode(Int n) { return counted(n, U'B'); }
String cursorForwardCode(Int n) { return counted(n, U'C'); }
String cursorBackwardCode(Int n) { return counted(n, U'D'); }
// counted would return nothing for 0 and lose the return to the first column, so that half of the
// move is sent alone as "\ESC[1G".
String cursorDownLineCode(Int n) { return n == 0 ? setCursorColumnCode(0) : counted(n, U'E'); }
String cursorUpLineCode(Int n) { return n == 0 ? setCursorColumnCode(0) : counted(n, U'F'); }
String setCursorColumnCode(Int column) {
  String out = U"\x1B[";
  appendOneBased(column, out);
  out += U'G';
  return out;
}
String setCursorPositionCode(Int row, Int column) {
  String out = U"\x1B[";
  appendOneBased(row, out);
  out += U';';
  appendOneBased(column, out);
  out += U'H';
  return out;
}
String scrollPageUpCode(Int n) { return counted(n, U'S'); }
String scrollPageDownCode(Int n) { return counted(n, U'T'); }

// The literals "\x1B" and "7" are kept apart because a hex escape takes as many digits as follow:
// "\x1B7" would be the single character 0x1B7. The commas inside csi(...) do not split the macro
// arguments, as the parentheses shield them.
CONSTANT_CODE(saveCursorCode, U"\x1B" U"7")
CONSTANT_CODE(restoreCursorCode, U"\x1B" U"8")
CONSTANT_CODE(reportCursorPositionCode, csi({}, U"6n"))
CONSTANT_CODE(clearFromCursorToScreenEndCode, csi({0}, U"J"))
CONSTANT_CODE(clearFromCursorToScreenBeginningCode, csi({1}, U"J"))
CONSTANT_CODE(clearScreenCode, csi({2}, U"J"))
CONSTANT_CODE(clearFromCursorToLineEndCode, csi({0}, U"K"))
CONSTANT_CODE(clearFromCursorToLineBeginningCode, csi({1}, U"K"))
CONSTANT_CODE(clearLineCode, csi({2}, U"K"))
CONSTANT_CODE(useAlternateScreenBufferCode, csi({}, U"?1049h"))
CONSTANT_CODE(useNormalScreenBufferCode, csi({}, U"?1049l"))
CONSTANT_CODE(hideCursorCode, csi({}, U"?25l"))
CONSTANT_CODE(showCursorCode, csi({}, U"?25h"))

String setTitleCode(const String& title) {
  String out = U"\x1B]0;";
  for (platform::Char c : title) {
    // A control character in the title could end the sequence early and leave the rest on the
    // screen, so "a\nb" is sent as "ab".
    if (platform::isPrint(c)) out += c;
  }
  out += U"\x1B\\";
  return out;
}

String hyperlinkWithParamsCode(const std::vector<std::pair<String, String>>& params,
                               const String& uri, const String& text) {
  String out = U"\x1B]8;";
  // Pairs are joined as key=value with ":" between them; an empty list leaves the field blank,
  // giving "8;;" before the address.
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += U':';
    out += params[i].first;
    out += U'=';
    out += params[i].second;
  }
  out += U';';
  out += uri;
  out += U"\x1B\\";
  out += text;
  // A link with an empty address closes the open one; without it, text written later would belong
  // to the link too.
  out += U"\x1B]8;;\x1B\\";
  return out;
}

String hyperlinkCode(const String& uri, const String& text) {
  return hyperlinkWithParamsCode({}, uri, text);
}

String hyperlinkWithIdCode(const String& id, const String& uri, const String& text) {
  return hyperlinkWithParamsCode({{U"id", id}}, uri, text);
}

String reportLayerColorCode(platform::ColorLayer layer) {
  switch (layer) {
    case platform::ColorLayer::ForegroundLayer:
      return U"\x1B]10;?\x1B\\";
    case platform::ColorLayer::BackgroundLayer:
      return U"\x1B]11;?\x1B\\";
    case platform::ColorLayer::UnderlineLayer:
      break;
  }
  return String();
}

// The enumerator's number is used as the offset in the colour codes, so the enumerators must keep
// the standard order from black as 0: red is 1, giving 31 as foreground. Reordering them would
// change the colours silently.
Int colorToCode(platform::BasicColor c) { return static_cast<Int>(c); }

namespace {

using platform::ColorLayer;

// The parameters of one command: plain numbers into nums (count of them returned), or, for the
// forms with sub-parameters, one `CsiParam` into param (returns -1).
int sgrNumbers(const platform::SGR& command, Int (&nums)[5], CsiParam& param) {
  return std::visit(
      [&](const auto& c) -> int {
        using T = std::decay_t<decltype(c)>;
        auto plain = [&nums](std::initializer_list<Int> xs) {
          int n = 0;
          // No bound is checked: nums has room for five, the length of the longest plain form,
          // 38;2;r;g;b. A longer form needs larger arrays in the callers.
          for (Int x : xs) nums[n++] = x;
          return n;
        };
        auto sub = [&param](Int v, std::vector<std::optional<Int>> s) {
          param = CsiParam{v, std::move(s)};
          return -1;
        };
        if constexpr (std::is_same_v<T, platform::SgrReset>) {
          return plain({0});
        } else if constexpr (std::is_same_v<T, platform::SgrIntensity>) {
          // Indexed by the enumerator's value, so this table has to follow the order of the
          // weights; kRate and kDefault below depend on their enums in the same way.
          static constexpr Int kWeight[3] = {1, 2, 22};
          return plain({kWeight[static_cast<int>(c.weight)]});
        } else if constexpr (std::is_same_v<T, platform::SgrItalic>) {
          return plain({c.on ? 3 : 23});
        } else if constexpr (std::is_same_v<T, platform::SgrUnderline>) {
          switch (c.style) {
            case platform::UnderlineStyle::SingleLine: return plain({4});
            case platform::UnderlineStyle::DoubleLine: return plain({21});
            // The style must be a sub-parameter: "4:3" is a curly underline, whereas "4;3" would
            // mean underline and italic.
            case platform::UnderlineStyle::CurlyLine: return sub(4, {3});
            case platform::UnderlineStyle::DottedLine: return sub(4, {4});
            case platform::UnderlineStyle::DashedLine: return sub(4, {5});
            case platform::UnderlineStyle::NoLine: break;
          }
          return plain({24});
        } else if constexpr (std::is_same_v<T, platform::SgrBlink>) {
          static constexpr Int kRate[3] = {5, 6, 25};
          return plain({kRate[static_cast<int>(c.rate)]});
        } else if constexpr (std::is_same_v<T, platform::SgrVisible>) {
          return plain({c.visible ? 28 : 8});
        } else if constexpr (std::is_same_v<T, platform::SgrReverse>) {
          return plain({c.swapped ? 7 : 27});
        } else if constexpr (std::is_same_v<T, platform::SgrBasicColor>) {
          const bool bright = c.shade == platform::ColorShade::BrightShade;
          const Int k = colorToCode(c.color);
          switch (c.layer) {
            case ColorLayer::ForegroundLayer: return plain({(bright ? 90 : 30) + k});
            case ColorLayer::BackgroundLayer: return plain({(bright ? 100 : 40) + k});
            case ColorLayer::UnderlineLayer: break;
          }
          // Underline colour has no short codes, so the basic colours go through the indexed
          // palette, where the bright ones start at 8: bright red is "58:5:9".
          return sub(58, {5, (bright ? 8 : 0) + k});
        } else if constexpr (std::is_same_v<T, platform::SgrRgbColor>) {
          const platform::RGB<platform::Word8> rgb = platform::toSRGBBounded<platform::Word8>(c.color);
          const Int r = rgb.channelRed, g = rgb.channelGreen, b = rgb.channelBlue;
          switch (c.layer) {
            case ColorLayer::ForegroundLayer: return plain({38, 2, r, g, b});
            case ColorLayer::BackgroundLayer: return plain({48, 2, r, g, b});
            case ColorLayer::UnderlineLayer: break;
          }
          // The empty slot is the colour space identifier, left for the terminal to default;
          // dropping it would shift red into its place.
          return sub(58, {2, std::nullopt, r, g, b});
        } else if constexpr (std::is_same_v<T, platform::SgrIndexedColor>) {
          switch (c.layer) {
            case ColorLayer::ForegroundLayer: return plain({38, 5, c.index});
            case ColorLayer::BackgroundLayer: return plain({48, 5, c.index});
            case ColorLayer::UnderlineLayer: break;
          }
          return sub(58, {5, Int(c.index)});
        } else {
          // Makes the chain exhaustive: a new kind of command fails to compile here instead of
          // being treated as a default colour.
          static_assert(std::is_same_v<T, platform::SgrDefaultColor>);
          static constexpr Int kDefault[3] = {39, 49, 59};
          return plain({kDefault[static_cast<int>(c.layer)]});
        }
      },
      static_cast<const platform::SGR::variant&>(command));
}

}  // namespace

platform::Either<CsiParam, std::vector<Int>> sgrToCodePrime(const platform::SGR& c) {
  Int nums[5];
  CsiParam param{0, {}};
  int n = sgrNumbers(c, nums, param);
  // Left carries the form with sub-parameters, right the plain numbers; a negative count is the
  // signal for left.
  if (n < 0) return platform::Either<CsiParam, std::vector<Int>>::left(std::move(param));
  return platform::Either<CsiParam, std::vector<Int>>::right(std::vector<Int>(nums, nums + n));
}

std::vector<Int> sgrToCode(const platform::SGR& c) {
  Int nums[5];
  CsiParam param{0, {}};
  int n = sgrNumbers(c, nums, param);
  // An empty list means that the command needs sub-parameters, such as a curly underline, and
  // cannot be given as plain numbers. It is not a reset, which is {0}.
  return n < 0 ? std::vector<Int>() : std::vector<Int>(nums, nums + n);
}

String setSGRCode(const std::vector<platform::SGR>& commands) {
  String out = U"\x1B[";
  // An estimate that avoids regrowth for short commands; longer ones, such as RGB colours, let the
  // string grow.
  out.reserve(4 + 4 * commands.size());
  // Shared by both branches below, so a separator goes between parameters whatever their form:
  // reset, bold and curly underline give "\ESC[0;1;4:3m".
  bool first = true;
  for (const platform::SGR& c : commands) {
    Int nums[5];
    CsiParam param{0, {}};
    int n = sgrNumbers(c, nums, param);
    if (n < 0) {
      if (!first) out += U';';
      appendParam(param, out);
      first = false;
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (!first) out += U';';
      appendDecimal(nums[i], out);
      first = false;
    }
  }
  out += U'm';
  return out;
}

}  // namespace foundry::system_console_ansi_codes
