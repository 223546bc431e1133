// Every code's exact characters, and the graphic-rendition numbers of every command.
#include <gtest/gtest.h>

#include "System/Console/ANSI/Codes.hpp"

namespace foundry::codes_test {

namespace ac = system_console_ansi_codes;
using platform::Int;
using platform::String;
using L = platform::ColorLayer;
using platform::BasicColor;
using platform::ColorShade;

// Compares each built code with its full text. The rows with 0 matter most: plain moves and
// scrolls give an empty code, the two line moves give "\ESC[1G", and columns and rows are raised
// by one. Negative counts pass through unchanged.
TEST(Codes, EveryCodeHasItsExactText) {
  struct Case {
    String code;
    // A plain pointer ends at the first null character, so a code with a null inside could not be
    // written in this column.
    const char32_t* expected;
  };
  // The smallest Int is spelled as a subtraction because its digits without the sign don't fit the
  // type; raised by one it must give -9223372036854775807. In the first title row, ESC, BEL, the
  // zero-width space and the line end are dropped, while the blank and é stay. In the csiPrime row
  // the absent sub-parameter leaves two colons in a row, as in "58:2::1:2:3".
  const std::vector<Case> cases = {
      {ac::cursorUpCode(1), U"\x1B[1A"},
      {ac::cursorUpCode(0), U""},
      {ac::cursorUpCode(-2), U"\x1B[-2A"},
      {ac::cursorDownCode(3), U"\x1B[3B"},
      {ac::cursorDownCode(0), U""},
      {ac::cursorForwardCode(-3), U"\x1B[-3C"},
      {ac::cursorForwardCode(0), U""},
      {ac::cursorBackwardCode(12), U"\x1B[12D"},
      {ac::cursorBackwardCode(0), U""},
      {ac::cursorDownLineCode(2), U"\x1B[2E"},
      {ac::cursorDownLineCode(0), U"\x1B[1G"},
      {ac::cursorUpLineCode(4), U"\x1B[4F"},
      {ac::cursorUpLineCode(0), U"\x1B[1G"},
      {ac::setCursorColumnCode(0), U"\x1B[1G"},
      {ac::setCursorColumnCode(-5), U"\x1B[-4G"},
      {ac::setCursorPositionCode(0, 0), U"\x1B[1;1H"},
      {ac::setCursorPositionCode(4, 9), U"\x1B[5;10H"},
      // The one-based number of the largest position is one past the largest Int.
      {ac::setCursorColumnCode(9223372036854775807), U"\x1B[9223372036854775808G"},
      {ac::setCursorColumnCode(9223372036854775806), U"\x1B[9223372036854775807G"},
      {ac::setCursorColumnCode(-1), U"\x1B[0G"},
      {ac::setCursorColumnCode(-9223372036854775807 - 1), U"\x1B[-9223372036854775807G"},
      {ac::setCursorPositionCode(9223372036854775807, 9223372036854775807),
       U"\x1B[9223372036854775808;9223372036854775808H"},
      {ac::setCursorPositionCode(-9223372036854775807 - 1, 9223372036854775807),
       U"\x1B[-9223372036854775807;9223372036854775808H"},
      {ac::setCursorPositionCode(-2, -1), U"\x1B[-1;0H"},
      {ac::saveCursorCode(), U"\x1B" U"7"},
      {ac::restoreCursorCode(), U"\x1B" U"8"},
      {ac::reportCursorPositionCode(), U"\x1B[6n"},
      {ac::clearFromCursorToScreenEndCode(), U"\x1B[0J"},
      {ac::clearFromCursorToScreenBeginningCode(), U"\x1B[1J"},
      {ac::clearScreenCode(), U"\x1B[2J"},
      {ac::clearFromCursorToLineEndCode(), U"\x1B[0K"},
      {ac::clearFromCursorToLineBeginningCode(), U"\x1B[1K"},
      {ac::clearLineCode(), U"\x1B[2K"},
      {ac::scrollPageUpCode(2), U"\x1B[2S"},
      {ac::scrollPageUpCode(0), U""},
      {ac::scrollPageDownCode(-1), U"\x1B[-1T"},
      {ac::scrollPageDownCode(0), U""},
      {ac::useAlternateScreenBufferCode(), U"\x1B[?1049h"},
      {ac::useNormalScreenBufferCode(), U"\x1B[?1049l"},
      {ac::hideCursorCode(), U"\x1B[?25l"},
      {ac::showCursorCode(), U"\x1B[?25h"},
      {ac::reportLayerColorCode(L::ForegroundLayer), U"\x1B]10;?\x1B\\"},
      {ac::reportLayerColorCode(L::BackgroundLayer), U"\x1B]11;?\x1B\\"},
      {ac::reportLayerColorCode(L::UnderlineLayer), U""},
      {ac::csi({2, 5}, U"H"), U"\x1B[2;5H"},
      {ac::csi({}, U"6n"), U"\x1B[6n"},
      {ac::csiPrime({{58, {2, std::nullopt, 1, 2, 3}}, {4, {}}}, U"m"), U"\x1B[58:2::1:2:3;4m"},
      {ac::renderCsi([](const String& s) { return s; }, std::vector<String>{U"a", U"b"}, U"z"),
       U"\x1B[a;bz"},
      {ac::osc(U"2", U"a;b\x1B\\"), U"\x1B]2;a;b\x1B\\\x1B\\"},
      {ac::setTitleCode(U"a\x1B\a b\u200B\u00E9\n"), U"\x1B]0;a b\u00E9\x1B\\"},
      {ac::setTitleCode(U"\x1B\a\x01"), U"\x1B]0;\x1B\\"},
      {ac::hyperlinkCode(U"https://e.org/", U"text"), U"\x1B]8;;https://e.org/\x1B\\text\x1B]8;;\x1B\\"},
      {ac::hyperlinkWithIdCode(U"x1", U"u", U"t"), U"\x1B]8;id=x1;u\x1B\\t\x1B]8;;\x1B\\"},
      {ac::hyperlinkWithParamsCode({{U"a", U"1"}, {U"b", U"2"}}, U"u", U""),
       U"\x1B]8;a=1:b=2;u\x1B\\\x1B]8;;\x1B\\"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The rows have no names, so a failure is reported with its index. EXPECT_EQ doesn't stop the
    // loop, and one run shows all the rows that differ.
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].code, cases[i].expected);
  }
}

// Kept as the codes are specified: hyperlink and OSC texts are copied unchanged, so a text
// holding a string terminator or a separator ends the sequence early; escaping is the caller's.
TEST(Codes, HyperlinkAndOscTextsAreNotEscaped) {
  // The value "a:b=c;" keeps its own semicolon and the separator before the URI adds another,
  // hence ";;" in the result. The URI's own "\ESC\\" stands ahead of the one that closes the
  // opening sequence, and the text's closing sequence is followed by the regular one.
  EXPECT_EQ(ac::hyperlinkWithParamsCode({{U"id", U"a:b=c;"}}, U"x;\x1B\\y", U"\x1B]8;;\x1B\\"),
            U"\x1B]8;id=a:b=c;;x;\x1B\\y\x1B\\\x1B]8;;\x1B\\\x1B]8;;\x1B\\");
  // The command brings one semicolon and osc adds its own, so "8;" and BEL give "8;;" before the
  // BEL. The BEL stays in the argument and "\ESC\\" still follows.
  EXPECT_EQ(ac::osc(U"8;", U"\a"), U"\x1B]8;;\a\x1B\\");
}

// Runs each command through sgrToCode, setSGRCode and sgrToCodePrime and checks that the three
// agree. A new kind of command needs a row here with its plain numbers, or an empty list if it is
// written with sub-parameters.
TEST(Sgr, NumbersOfEveryCommand) {
  using platform::SGR;
  struct Case {
    SGR command;
    std::vector<Int> plain;  // sgrToCode
    String code;             // setSGRCode of the command alone
  };
  // The colour is held in float channels, yet the rows expect exactly 255, 128 and 0 back, so the
  // way to 8-bit numbers must restore the values given here.
  const auto rgb = platform::sRGB24<float>(255, 128, 0);
  // Basic colours add the ordinal to a base: normal red is 30 + 1 = 31, bright cyan is 90 + 6 = 96
  // and bright white as background is 100 + 7 = 107. The underline has no such range and goes
  // through the palette, where bright adds 8: blue is 4 + 8 = 12, written "58:5:12". An RGB
  // underline has an empty place after the 2, which the semicolon form of the other layers lacks.
  const std::vector<Case> cases = {
      {platform::SgrReset{}, {0}, U"\x1B[0m"},
      {platform::SgrIntensity{platform::TextWeight::BoldWeight}, {1}, U"\x1B[1m"},
      {platform::SgrIntensity{platform::TextWeight::FaintWeight}, {2}, U"\x1B[2m"},
      {platform::SgrIntensity{platform::TextWeight::NormalWeight}, {22}, U"\x1B[22m"},
      {platform::SgrItalic{true}, {3}, U"\x1B[3m"},
      {platform::SgrItalic{false}, {23}, U"\x1B[23m"},
      {platform::SgrUnderline{platform::UnderlineStyle::SingleLine}, {4}, U"\x1B[4m"},
      {platform::SgrUnderline{platform::UnderlineStyle::DoubleLine}, {21}, U"\x1B[21m"},
      {platform::SgrUnderline{platform::UnderlineStyle::CurlyLine}, {}, U"\x1B[4:3m"},
      {platform::SgrUnderline{platform::UnderlineStyle::DottedLine}, {}, U"\x1B[4:4m"},
      {platform::SgrUnderline{platform::UnderlineStyle::DashedLine}, {}, U"\x1B[4:5m"},
      {platform::SgrUnderline{platform::UnderlineStyle::NoLine}, {24}, U"\x1B[24m"},
      {platform::SgrBlink{platform::BlinkRate::BlinkSlow}, {5}, U"\x1B[5m"},
      {platform::SgrBlink{platform::BlinkRate::BlinkRapid}, {6}, U"\x1B[6m"},
      {platform::SgrBlink{platform::BlinkRate::BlinkOff}, {25}, U"\x1B[25m"},
      {platform::SgrVisible{false}, {8}, U"\x1B[8m"},
      {platform::SgrVisible{true}, {28}, U"\x1B[28m"},
      {platform::SgrReverse{true}, {7}, U"\x1B[7m"},
      {platform::SgrReverse{false}, {27}, U"\x1B[27m"},
      {platform::SgrBasicColor{L::ForegroundLayer, ColorShade::NormalShade, BasicColor::Red}, {31},
       U"\x1B[31m"},
      {platform::SgrBasicColor{L::BackgroundLayer, ColorShade::NormalShade, BasicColor::Black},
       {40}, U"\x1B[40m"},
      {platform::SgrBasicColor{L::ForegroundLayer, ColorShade::BrightShade, BasicColor::Cyan}, {96},
       U"\x1B[96m"},
      {platform::SgrBasicColor{L::BackgroundLayer, ColorShade::BrightShade, BasicColor::White},
       {107}, U"\x1B[107m"},
      {platform::SgrBasicColor{L::UnderlineLayer, ColorShade::NormalShade, BasicColor::Green}, {},
       U"\x1B[58:5:2m"},
      {platform::SgrBasicColor{L::UnderlineLayer, ColorShade::BrightShade, BasicColor::Blue}, {},
       U"\x1B[58:5:12m"},
      {platform::SgrRgbColor{L::ForegroundLayer, rgb}, {38, 2, 255, 128, 0}, U"\x1B[38;2;255;128;0m"},
      {platform::SgrRgbColor{L::BackgroundLayer, rgb}, {48, 2, 255, 128, 0}, U"\x1B[48;2;255;128;0m"},
      {platform::SgrRgbColor{L::UnderlineLayer, rgb}, {}, U"\x1B[58:2::255:128:0m"},
      {platform::SgrIndexedColor{L::ForegroundLayer, 255}, {38, 5, 255}, U"\x1B[38;5;255m"},
      {platform::SgrIndexedColor{L::BackgroundLayer, 0}, {48, 5, 0}, U"\x1B[48;5;0m"},
      {platform::SgrIndexedColor{L::UnderlineLayer, 17}, {}, U"\x1B[58:5:17m"},
      {platform::SgrDefaultColor{L::ForegroundLayer}, {39}, U"\x1B[39m"},
      {platform::SgrDefaultColor{L::BackgroundLayer}, {49}, U"\x1B[49m"},
      {platform::SgrDefaultColor{L::UnderlineLayer}, {59}, U"\x1B[59m"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // For a command with sub-parameters this expects an empty list, so sgrToCode alone can't
    // express a curly underline.
    EXPECT_EQ(ac::sgrToCode(c.command), c.plain);
    EXPECT_EQ(ac::setSGRCode({c.command}), c.code);
    auto prime = ac::sgrToCodePrime(c.command);
    // No command has an empty list of plain numbers as its real result, so an empty column can
    // stand for the side with a CsiParam. A command that had no numbers at all would break this
    // test of sides.
    EXPECT_EQ(prime.isRight(), !c.plain.empty());
    // The plain numbers are only asked for when that side is present; for the other rows the text
    // from setSGRCode checks the parameter.
    if (prime.isRight()) {
      EXPECT_EQ(prime.fromRight(), c.plain);
    }
  }
  // The loop checks which side is taken but not the CsiParam itself, so one is compared here:
  // value 4 with the single sub-parameter 3, written "4:3". The extra parentheses keep the comma
  // inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ac::sgrToCodePrime(platform::SgrUnderline{platform::UnderlineStyle::CurlyLine}).fromLeft(),
            (ac::CsiParam{4, {3}}));
  // The two ends of the range; the colours between them are covered by the rows above only as far
  // as those use them.
  EXPECT_EQ(ac::colorToCode(BasicColor::Black), 0);
  EXPECT_EQ(ac::colorToCode(BasicColor::White), 7);
}

// The order matters because a terminal applies the parameters from left to right: a reset moved
// behind bold would undo it.
TEST(Sgr, CommandsStayInOrderUnmerged) {
  // An empty list still gives a complete sequence, without the 0 that SgrReset writes.
  EXPECT_EQ(ac::setSGRCode({}), U"\x1B[m");
  EXPECT_EQ(ac::setSGRCode({platform::SgrReset{},
                            platform::SgrIntensity{platform::TextWeight::BoldWeight}}),
            U"\x1B[0;1m");
  // Semicolons separate commands and colons stay within one, so both kinds of parameter can share
  // a sequence: "4:3" and "58:2::1:2:3" are joined by a single semicolon.
  EXPECT_EQ(ac::setSGRCode({platform::SgrUnderline{platform::UnderlineStyle::CurlyLine},
                            platform::SgrRgbColor{L::UnderlineLayer, platform::sRGB24<float>(1, 2, 3)}}),
            U"\x1B[4:3;58:2::1:2:3m");
  // The repeated reset is written twice. The palette colour then adds three plain numbers of its
  // own, so three commands give five parameters: 0, 0, 38, 5 and 9.
  EXPECT_EQ(ac::setSGRCode({platform::SgrReset{}, platform::SgrReset{},
                            platform::SgrIndexedColor{L::ForegroundLayer, 9}}),
            U"\x1B[0;0;38;5;9m");
}

}  // namespace foundry::codes_test
