// Native path strings: encode a text as the native string and as a Windows string, show both,
// decode them back, watch a strict conversion fail, and use the compile-time literals; then take
// native and Windows paths apart, join, normalise and relate them with the path rules.
#include <string>

#include <platform/core/show.hpp>

#include "System/OsPath.hpp"
#include "System/OsPath/Data/ByteString/Short/Word16.hpp"
#include "System/OsPath/Encoding.hpp"
#include "System/OsPath/Windows.hpp"
#include "System/OsString.hpp"
#include "System/OsString/Windows.hpp"

namespace foundry {
namespace os = system_osstring;
namespace win = system_osstring_windows;
namespace w16 = system_ospath_data_bytestring_short_word16;
namespace fp = system_ospath;
namespace wp = system_ospath_windows;
using platform::String;
}  // namespace foundry

int main() {
  using namespace foundry;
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
  platform::putStrLn(U"strict:        " +
                     system_ospath_encoding::showEncodingException(failed.fromLeft()));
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

  // Path rules on native paths: split, join, normalise and make relative. `_osp` literals are
  // encoded and checked by the compiler (U""_osp or a NUL would not compile).
  using fp::operator""_osp;
  const fp::OsPath file = U"/home/zo\u00eb/notes/../notes/./2024.tar.gz"_osp;
  auto [dir, name] = fp::splitFileName(file);
  platform::putStrLn(U"split:         " + platform::show(dir) + U" and " + platform::show(name));
  platform::putStrLn(U"extensions:    " + platform::show(fp::takeExtensions(file)) + U", base " +
                     platform::show(fp::takeBaseName(file)));
  platform::putStrLn(U"joined path:   " + platform::show(U"/srv"_osp / U"data"_osp / U"x.txt"_osp));
  platform::putStrLn(U"normalised:    " + platform::show(fp::normalise(file)));
  platform::putStrLn(U"relative:      " +
                     platform::show(fp::makeRelative(U"/home/zo\u00eb"_osp, fp::normalise(file))));
  platform::putStrLn(U"valid:         " + platform::show(fp::isValid(U"a*b"_osp)) +
                     U" (POSIX rules)");

  // The same rules under Windows conventions, on 16-bit units.
  {  // the path literal of System.OsPath.Windows, which checks the Windows rules
    using wp::operator""_pstr;
    const wp::WindowsPath w = U"c:/Users//Zo\u00eb/./Docs\\"_pstr;
    platform::putStrLn(U"Windows drive: " + platform::show(wp::takeDrive(w)) + U", normalised " +
                       platform::show(wp::normalise(w)));
    platform::putStrLn(U"Windows join:  " + platform::show(U"C:\\Users"_pstr / U"Zo\u00eb"_pstr));
    platform::putStrLn(
        U"Windows rel.:  " +
        platform::show(wp::makeRelative(U"C:\\USERS"_pstr, U"c:/users/zo\u00eb/docs"_pstr)));
    platform::putStrLn(
        U"reserved name: " + platform::show(wp::isValid(win::encodeUtf(U"c:\\nul.txt"))) +
        U", repaired " + platform::show(wp::makeValid(win::encodeUtf(U"c:\\nul.txt"))));
  }
  return 0;
}
