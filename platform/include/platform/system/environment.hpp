// platform/system/environment.hpp
//
// The process environment as the runtime reads it: the locale's text encoding, through which
// names and values cross between characters and the environment's bytes, variable look-up, and
// the program's argument vector.
//
//   namespace platform = foundry::platform;
//   platform::lookupEnv(U"HOME");                 // std::optional<String>: the value, or nothing
//   platform::getEnv(U"PATH");                    // the value; unset raises IOException
//   platform::localeDecode("caf\xC3\xA9\xFF");    // U"café\xDCFF": undecodable bytes round-trip
//   platform::getProgArgv()[0];                   // the program's name as it was started
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <platform/core/base.hpp>

namespace foundry::platform {

// The locale (foreign) text encoding. On this platform it is UTF-8 in every locale; a byte that
// does not decode becomes the character U+DC00 plus the byte (U+DC80 to U+DCFF), and encoding
// turns those characters back into their bytes, so any byte sequence survives a round trip.
// Encoding replaces every other surrogate, and a value beyond U+10FFFF, by '?'.
[[nodiscard]] String localeDecode(std::string_view bytes);
// Appends the decoding of bytes to out (as `localeDecode`, without a string of its own).
void localeDecodeAppend(std::string_view bytes, String& out);
[[nodiscard]] std::string localeEncode(const String& text);
// Whether the locale encoding writes every character of text: false when text holds a surrogate
// outside U+DC80 to U+DCFF or a value beyond U+10FFFF.
[[nodiscard]] bool localeEncodable(std::u32string_view text) noexcept;
// The locale encoding of a name that something is looked up by (a variable, a terminal): a '?'
// in place of a character would name another one, so such a character raises the coding error
// of the round-trip UTF-8 codec, the file-system encoding's default (`IOException` of kind invalid
// argument, location "recoverEncode", "UTF-8//ROUNDTRIP: cannot encode character U+D800"), as a
// path operation raises for that name.
[[nodiscard]] std::string localeEncodeName(const String& name);

// The value of the environment variable `name`, both converted with the locale encoding
// (`localeEncodeName`: a name it cannot encode raises); nothing when the variable is not set,
// and for a name holding NUL or '=', which no variable has. Reads the environment without a lock
// of its own.
[[nodiscard]] std::optional<String> lookupEnv(const String& name);

// As `lookupEnv`, but an unset variable raises the does-not-exist `IOException` located at
// "getEnv", described "no environment variable", with the variable's name as the file name.
[[nodiscard]] String getEnv(const String& name);

// The program's argument vector as the process was started with it (argc entries, the program
// name first, each a NUL-terminated C string): a copy taken when the platform's library was
// loaded, before any code of the program ran, which later changes of the program's own vector do
// not reach. Empty when the loader passed none.
[[nodiscard]] std::span<char* const> getProgArgv() noexcept;

}  // namespace foundry::platform
