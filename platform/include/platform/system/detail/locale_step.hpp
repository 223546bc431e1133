// platform/system/detail/locale_step.hpp: one step of the locale decoding, shared by the
// environment's decoder and the handles' character reader. Not to be included outside
// platform/src/system.
#pragma once

#include <cstddef>

namespace foundry::platform::detail {

// Decodes the character at the start of the n bytes at p (n >= 1) into c and yields its byte
// count. A byte that starts no well-formed UTF-8 sequence, or whose sequence breaks off, yields
// U+DC00 plus that byte and the count 1. When the bytes are a proper prefix of a well-formed
// sequence and `more` is true (more bytes may follow), yields 0: the caller decides once it has
// them.
std::size_t localeDecodeStep(const unsigned char* p, std::size_t n, bool more, char32_t& c);

}  // namespace foundry::platform::detail
