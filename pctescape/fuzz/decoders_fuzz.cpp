// The decoders on any input: no failure; the fuzz bytes as characters (one per byte, and as
// UTF-8) and as a byte string decode to what the escape of the decoded text decodes to, and
// every string without surrogates comes back from its encoding. The text forms are their
// compositions over character strings, and every text comes back from its encoding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Data/ByteString/UTF8.hpp"
#include "Network/Pctescape.hpp"
#include "round_trip.hpp"

// Stops the run naming the property that failed.
#define FUZZ_CHECK(cond) ::foundry::fuzz::check((cond), #cond, platform::String())

namespace foundry {
namespace np = network_pctescape;
using platform::ByteString;
using platform::String;
using platform::Text;

namespace {
bool hasSurrogate(const String& s) {
  for (platform::Char c : s)
    if (c >= 0xD800 && c <= 0xDFFF) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteString b = ByteString::copy(data, size);
  String latin(data, data + size);
  String text = platform::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

  String d = np::decode(latin);
  FUZZ_CHECK(d.size() <= latin.size());
  // The byte-string decoder is decode over the bytes as characters, written as UTF-8.
  ByteString db = np::decodeByteString(b);
  FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(db.data()), db.size()) ==
             platform::utf8(d));
  // Decoding is a fixed point of encode: decode (encode (decode s)) == decode s.
  FUZZ_CHECK(np::decode(np::encode(d)) == d);
  for (const String& s : {latin, text, np::decode(text)}) {
    if (hasSurrogate(s)) continue;
    String e = np::encode(s);
    FUZZ_CHECK(np::decode(e) == s);
    for (platform::Char c : e) FUZZ_CHECK(c < 0x80);
  }
  // The byte-string encoders are their compositions.
  auto asBytes = [](const String& s) {
    std::string out;
    for (platform::Char c : s) out += static_cast<char>(static_cast<unsigned char>(c));
    return out;
  };
  auto view = [](const ByteString& x) {
    return std::string(reinterpret_cast<const char*>(x.data()), x.size());
  };
  String chars = platform::collect<String>(data_bytestring_utf8::toString(b));
  FUZZ_CHECK(view(np::encodeByteString(b)) == asBytes(np::encode(chars)));
  FUZZ_CHECK(view(np::encodeByteStringWith(np::isAllowed, b)) == asBytes(np::encode(latin)));

  // The text forms over the fuzz bytes read as UTF-8 (what is ill-formed there becomes U+FFFD).
  Text t = Text::pack(text);
  String chars2 = t.unpack();
  auto keepSome = [](platform::Char c) { return c % 3 == 0; };
  Text dt = np::decodeText(t);
  FUZZ_CHECK(dt.unpack() == np::decode(chars2));
  FUZZ_CHECK(np::decodeBSToText(b).unpack() == d);
  FUZZ_CHECK(np::encodeText(t).unpack() == np::encode(chars2));
  FUZZ_CHECK(np::encodeTextWith(keepSome, t).unpack() == np::encodeWith(keepSome, chars2));
  FUZZ_CHECK(view(np::encodeTextToBS(t)) == asBytes(np::encode(chars2)));
  FUZZ_CHECK(view(np::encodeTextToBSWith(keepSome, t)) ==
             asBytes(np::encodeWith(keepSome, chars2)));
  for (const Text& x : {t, dt}) {
    FUZZ_CHECK(np::decodeText(np::encodeText(x)) == x);
    FUZZ_CHECK(np::decodeText(np::encodeTextWith(keepSome, x)) == x);
  }
  return 0;
}
}  // namespace foundry
