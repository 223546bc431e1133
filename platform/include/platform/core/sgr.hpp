// platform/core/sgr.hpp
//
// The graphic-rendition vocabulary of terminals (ECMA-48 Select Graphic Rendition): `SGR`, one
// command, and the types of its payloads. Every order below is part of the definition: a
// terminal library tells the alternatives apart by their declaration order.
//
//   namespace platform = foundry::platform;
//   std::vector<platform::SGR> red{platform::SgrReset{},
//                                  platform::SgrBasicColor{platform::ColorLayer::ForegroundLayer,
//                                                          platform::ColorShade::NormalShade,
//                                                          platform::BasicColor::Red}};
//   red[1].index();   // 7
#pragma once

#include <variant>

#include <platform/core/base.hpp>
#include <platform/core/colour.hpp>

namespace foundry::platform {

// The layer a colour applies to: the text, its background, or its underline.
enum class ColorLayer { ForegroundLayer, BackgroundLayer, UnderlineLayer };
enum class ColorShade { NormalShade, BrightShade };
// The eight colours of ECMA-48, in the standard's order.
enum class BasicColor { Black, Red, Green, Yellow, Blue, Magenta, Cyan, White };
enum class TextWeight { BoldWeight, FaintWeight, NormalWeight };
enum class UnderlineStyle { SingleLine, DoubleLine, CurlyLine, DottedLine, DashedLine, NoLine };
enum class BlinkRate { BlinkSlow, BlinkRapid, BlinkOff };

struct SgrReset {
  friend bool operator==(const SgrReset&, const SgrReset&) = default;
};
struct SgrIntensity {
  TextWeight weight;
  friend bool operator==(const SgrIntensity&, const SgrIntensity&) = default;
};
struct SgrItalic {
  bool on;
  friend bool operator==(const SgrItalic&, const SgrItalic&) = default;
};
struct SgrUnderline {
  UnderlineStyle style;
  friend bool operator==(const SgrUnderline&, const SgrUnderline&) = default;
};
struct SgrBlink {
  BlinkRate rate;
  friend bool operator==(const SgrBlink&, const SgrBlink&) = default;
};
// True: visible; false: concealed.
struct SgrVisible {
  bool visible;
  friend bool operator==(const SgrVisible&, const SgrVisible&) = default;
};
// True: foreground and background swapped.
struct SgrReverse {
  bool swapped;
  friend bool operator==(const SgrReverse&, const SgrReverse&) = default;
};
struct SgrBasicColor {
  ColorLayer layer;
  ColorShade shade;
  BasicColor color;
  friend bool operator==(const SgrBasicColor&, const SgrBasicColor&) = default;
};
struct SgrRgbColor {
  ColorLayer layer;
  Colour<float> color;
  friend bool operator==(const SgrRgbColor&, const SgrRgbColor&) = default;
};
// A colour of the 256-colour palette.
struct SgrIndexedColor {
  ColorLayer layer;
  Word8 index;
  friend bool operator==(const SgrIndexedColor&, const SgrIndexedColor&) = default;
};
struct SgrDefaultColor {
  ColorLayer layer;
  friend bool operator==(const SgrDefaultColor&, const SgrDefaultColor&) = default;
};

// One graphic-rendition command; `index()` is its alternative's ordinal (0 to 10).
struct SGR : std::variant<SgrReset, SgrIntensity, SgrItalic, SgrUnderline, SgrBlink, SgrVisible,
                          SgrReverse, SgrBasicColor, SgrRgbColor, SgrIndexedColor,
                          SgrDefaultColor> {
  using variant::variant;
};

}  // namespace foundry::platform
