// Native path strings: encode a text as the native string and as a Windows string, show both,
// decode them back, watch a strict conversion fail, and use the compile-time literals.
#include <string>

#include <platform/core/show.hpp>

#include "System/OsPath/Data/ByteString/Short/Word16.hpp"
#include "System/OsPath/Encoding.hpp"
#include "System/OsString.hpp"
#include "System/OsString/Windows.hpp"

namespace os = system_osstring;
namespace win = system_osstring_windows;
namespace w16 = system_ospath_data_bytestring_short_word16;
using platform::String;

int main() {
  const String text = U"/home/zo\u00eb/\u65e5\u8a18/\U0001F4C1.txt";
  platform::putStrLn(U"text:          " + platform::show(text));

  // The native string holds UTF-8 bytes; its display shows each byte as a character.
  os::OsString native = os::encodeUtf(text);
  platform::putStrLn(U"OsString:      " + platform::show(native));
  // The Windows string holds UTF-16 units, shown one character a unit (the emoji is a pair).
  win::WindowsString wide = win::encodeUtf(text);
  platform::putStrLn(U"WindowsString: " + platform::show(wide));
  platform::putStrLn(U"units:         " + platform::show(w16::numWord16(wide.getWindowsString)) +
                     U" (bytes " + platform::show(wide.getWindowsString.length()) + U")");

  platform::putStrLn(U"decoded back:  " + platform::show(os::decodeUtf(native)) + U" and " +
                     platform::show(win::decodeUtf(wide)));

  // A lone surrogate has no UTF-8 form: the strict conversion fails, as a value or raised.
  auto failed = os::encodeWith(platform::utf8Encoding(), platform::utf16leEncoding(), U"bad\xD800");
  platform::putStrLn(U"strict:        " + system_ospath_encoding::showEncodingException(failed.fromLeft()));
  auto none = os::encodeUtf<platform::MaybeK>(U"bad\xD800");
  platform::putStrLn(U"as Maybe:      " + String(none ? U"Just" : U"Nothing"));
  // The file-system encoding lets undecodable bytes through, and brings them back.
  os::OsString raw = os::fromBytes(platform::ByteString::pack({'a', 0xFF, 'b'}));
  String escaped = os::decodeFS(raw);
  platform::putStrLn(U"decodeFS:      " + platform::show(escaped) + U", encodeFS gives back " +
                     platform::show(os::encodeFS(escaped)));

  // Literals are encoded by the compiler into constants.
  using os::operator""_osstr;
  using win::operator""_pstr;
  constexpr os::OsString home = U"/home"_osstr;
  constexpr win::WindowsString drive = U"C:\\Users"_pstr;
  platform::putStrLn(U"literals:      " + platform::show(home) + U" and " + platform::show(drive));
  platform::putStrLn(U"joined:        " + platform::show(home + os::encodeUtf(U"/zo\u00eb")));
  return 0;
}
