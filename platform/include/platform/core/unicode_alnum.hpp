// platform/core/unicode_alnum.hpp
//
// The Unicode alphanumeric test: a character is alphanumeric when its general category is a
// letter (Lu, Ll, Lt, Lm, Lo) or a number (Nd, Nl, No), of any script. The table is generated from
// the Unicode Character Database by tools/gen-unicode-print.
//
//   namespace platform = foundry::platform;
//   platform::isAlphaNum(U'a');        // true
//   platform::isAlphaNum(U'\u0663');   // true: ARABIC-INDIC DIGIT THREE
//   platform::isAlphaNum(U'\u00BD');   // true: VULGAR FRACTION ONE HALF, a number
//   platform::isAlphaNum(U'_');        // false
#pragma once

#include <platform/core/base.hpp>

namespace foundry::platform {

[[nodiscard]] bool isAlphaNum(Char c) noexcept;

}  // namespace foundry::platform
