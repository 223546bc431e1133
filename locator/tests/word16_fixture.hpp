// Helpers for the 16-bit string tests: byte and unit strings, and checks of the module's
// ErrorCall failures (message and call-site entry names).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/callsite.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

namespace foundry::locator_test {

inline platform::ShortByteString bytes(std::initializer_list<platform::Word8> b) {
  return platform::ShortByteString::pack(b);
}
// The string of the given units, low byte first.
inline platform::ShortByteString units(std::initializer_list<platform::Word16> us) {
  std::vector<platform::Word8> b;
  for (platform::Word16 u : us) {
    b.push_back(static_cast<platform::Word8>(u & 0xFF));
    b.push_back(static_cast<platform::Word8>(u >> 8));
  }
  return platform::ShortByteString(b.data(), b.size());
}
inline std::string hex(const platform::ShortByteString& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i) out += ' ';
    out += d[s[i] >> 4];
    out += d[s[i] & 15];
  }
  return out;
}
inline std::string utf8(const platform::String& s) { return platform::utf8(s); }

// The names of the entries of an ErrorCall's stack, newest first.
inline std::vector<std::string> entryNames(const platform::ErrorCall& e) {
  std::vector<std::string> out;
  for (const auto& [name, loc] : e.callStack()) out.push_back(platform::utf8(name));
  return out;
}

// Runs f and checks that it raises ErrorCall with the message and entry names.
template <class F>
void expectErrorCall(F&& f, const std::u32string& message, std::vector<std::string> names) {
  try {
    (void)f();
    ADD_FAILURE() << "expected ErrorCall " << platform::utf8(message);
  } catch (const platform::ErrorCall& e) {
    EXPECT_EQ(utf8(e.message()), utf8(message));
    EXPECT_EQ(entryNames(e), names);
  }
}
// The uneven-bytes failure of a string of `count` bytes.
inline std::u32string unevenText(std::size_t count) {
  std::string d = std::to_string(count);
  return U"Uneven number of bytes: " + std::u32string(d.begin(), d.end()) +
         U". This is not a Word16 bytestream.";
}
template <class F>
void expectUneven(F&& f, std::size_t count) {
  expectErrorCall(std::forward<F>(f), unevenText(count), {"error"});
}

}  // namespace foundry::locator_test
