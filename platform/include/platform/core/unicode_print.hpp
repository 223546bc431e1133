// platform/core/unicode_print.hpp
//
// The Unicode printable-character test: a character is printable when its general category is a
// letter, mark, number, punctuation, symbol or space separator (every space, not only U+0020),
// and not a control, format, surrogate, private-use, line or paragraph separator or unassigned
// code point. The table is generated from the Unicode Character Database by
// tools/gen-unicode-print.
//
//   namespace platform = foundry::platform;
//   platform::isPrint(U'a');        // true
//   platform::isPrint(U' ');        // true
//   platform::isPrint(U'\x1B');     // false: a control character
//   platform::isPrint(U'\u200B');   // false: a format character
#pragma once

#include <platform/core/base.hpp>

namespace foundry::platform {

[[nodiscard]] bool isPrint(Char c) noexcept;

}  // namespace foundry::platform
