// platform/core/chars.hpp
//
// Character classes.
//
//   namespace platform = foundry::platform;
//   platform::isSpace(U'\u3000');   // true: a space separator
#pragma once

#include <platform/core/base.hpp>

namespace foundry::platform {

// The Unicode white-space test: the space separators (general category Zs) and the controls tab,
// line feed, vertical tab, form feed and carriage return.
[[nodiscard]] bool isSpace(Char c) noexcept;

}  // namespace foundry::platform
