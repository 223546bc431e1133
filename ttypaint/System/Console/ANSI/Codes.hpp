// System.Console.ANSI.Codes
//
// The character strings (codes) of ECMA-48 control sequences: CSI sequences ("\ESC[" ...),
// operating-system commands ("\ESC]" ... "\ESC\\"), the cursor save and restore pairs, and the
// graphic-rendition parameters of the platform's SGR vocabulary (platform/core/sgr.hpp). Every
// function is pure and validates nothing: counts, texts, URIs and parameters go in as given, and
// only the window title is filtered.
//
//   namespace ac = foundry::system_console_ansi_codes;
//   namespace platform = foundry::platform;
//   ac::cursorUpCode(3);                                          // U"\x1B[3A"
//   ac::setCursorPositionCode(0, 0);                              // U"\x1B[1;1H" (from 0)
//   ac::setSGRCode({platform::SgrReset{},
//                   platform::SgrIntensity{platform::TextWeight::BoldWeight}});   // U"\x1B[0;1m"
//   ac::hyperlinkCode(U"https://example.org", U"here");
//       // U"\x1B]8;;https://example.org\x1B\\here\x1B]8;;\x1B\\"
//
// Thread-safety: every function may be called from any thread; the constant codes are built on
// first use and shared.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/sgr.hpp>

namespace foundry::system_console_ansi_codes {

using platform::Int;
using platform::String;

// One CSI parameter with sub-parameters, written as the value, then ":" and each sub-parameter
// (":" alone for an absent one): {58, {2, nothing, 1, 2, 3}} is "58:2::1:2:3".
struct CsiParam {
  Int value;
  std::vector<std::optional<Int>> subParams;
  friend bool operator==(const CsiParam&, const CsiParam&) = default;
};

// "\ESC[", each parameter as render writes it, joined by ";", then the final characters.
template <class P, class F>
[[nodiscard]] String renderCsi(F render, const std::vector<P>& params, const String& final) {
  String out = U"\x1B[";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += U';';
    out += render(params[i]);
  }
  out += final;
  return out;
}
// The parameters in decimal: csi({2, 5}, "H") is "\ESC[2;5H".
[[nodiscard]] String csi(const std::vector<Int>& params, const String& final);
// `csi'`: parameters with sub-parameters.
[[nodiscard]] String csiPrime(const std::vector<CsiParam>& params, const String& final);
// "\ESC]" command ";" argument "\ESC\\"; the texts are copied unchanged, without escaping.
[[nodiscard]] String osc(const String& command, const String& argument);

// Moves by a count ("A" up, "B" down, "C" forward, "D" backward); the empty code for 0, a
// negative count written as it is.
[[nodiscard]] String cursorUpCode(Int n);
[[nodiscard]] String cursorDownCode(Int n);
[[nodiscard]] String cursorForwardCode(Int n);
[[nodiscard]] String cursorBackwardCode(Int n);
// To the start of a line n down ("E") or up ("F"); for 0, to column 1 ("\ESC[1G").
[[nodiscard]] String cursorDownLineCode(Int n);
[[nodiscard]] String cursorUpLineCode(Int n);
// To a column, or a row and a column, counted from 0 (written from 1). No bound is checked.
[[nodiscard]] String setCursorColumnCode(Int column);
[[nodiscard]] String setCursorPositionCode(Int row, Int column);
// "\ESC7", "\ESC8" and "\ESC[6n".
[[nodiscard]] String saveCursorCode();
[[nodiscard]] String restoreCursorCode();
[[nodiscard]] String reportCursorPositionCode();
// "\ESC[0J", "\ESC[1J", "\ESC[2J", "\ESC[0K", "\ESC[1K", "\ESC[2K".
[[nodiscard]] String clearFromCursorToScreenEndCode();
[[nodiscard]] String clearFromCursorToScreenBeginningCode();
[[nodiscard]] String clearScreenCode();
[[nodiscard]] String clearFromCursorToLineEndCode();
[[nodiscard]] String clearFromCursorToLineBeginningCode();
[[nodiscard]] String clearLineCode();
// Scrolls by a count ("S" up, "T" down); the empty code for 0.
[[nodiscard]] String scrollPageUpCode(Int n);
[[nodiscard]] String scrollPageDownCode(Int n);
// "\ESC[?1049h", "\ESC[?1049l", "\ESC[?25l", "\ESC[?25h".
[[nodiscard]] String useAlternateScreenBufferCode();
[[nodiscard]] String useNormalScreenBufferCode();
[[nodiscard]] String hideCursorCode();
[[nodiscard]] String showCursorCode();
// "\ESC]0;" the printable characters of the title (`platform::isPrint`) "\ESC\\".
[[nodiscard]] String setTitleCode(const String& title);
// "\ESC]8;" the parameters as key=value joined by ":", ";" the URI, "\ESC\\", the text, then
// "\ESC]8;;\ESC\\". Keys, values, URI and text are copied unchanged, without escaping.
[[nodiscard]] String hyperlinkWithParamsCode(const std::vector<std::pair<String, String>>& params,
                                             const String& uri, const String& text);
[[nodiscard]] String hyperlinkCode(const String& uri, const String& text);
// The parameter id=identifier.
[[nodiscard]] String hyperlinkWithIdCode(const String& id, const String& uri, const String& text);
// "\ESC]10;?\ESC\\" (foreground), "\ESC]11;?\ESC\\" (background); empty for the underline.
[[nodiscard]] String reportLayerColorCode(platform::ColorLayer layer);
// "\ESC[" the commands' parameters in order, joined by ";", then "m"; nothing is merged or
// reordered ("\ESC[m" for none).
[[nodiscard]] String setSGRCode(const std::vector<platform::SGR>& commands);
// `sgrToCode'`: a command's parameters: one `CsiParam` (the styled underlines and the underline
// colours but the default) or plain numbers.
[[nodiscard]] platform::Either<CsiParam, std::vector<Int>> sgrToCodePrime(const platform::SGR& c);
// The plain numbers; empty for a command that needs sub-parameters.
[[nodiscard]] std::vector<Int> sgrToCode(const platform::SGR& c);
// The colour's ordinal, black 0 to white 7.
[[nodiscard]] Int colorToCode(platform::BasicColor c);

}  // namespace foundry::system_console_ansi_codes
