/*
 * Implements the shared pieces that directory operations build on: error shaping, the copy between
 * handles, lexical path simplification, and the Show, Read and Enum behaviour of the small value
 * types. The enum interfaces at the end forward to templates in the first unnamed namespace, which
 * take names and limits from one table per enum. simplifyPosix looks for an already simple path
 * before rebuilding it in one scan, while simplifyWindows splits off the drive, resolves the
 * components with expandDots and joins the parts again. The shared state is a few constants built
 * on first use.
 */
#include "System/Directory/Internal/Common.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include <platform/core/read.hpp>
#include <platform/core/unicode_case.hpp>
#include <platform/numeric/classes.hpp>
#include <platform/text/codec.hpp>

#include "System/OsPath.hpp"
#include "System/OsPath/Posix/Internal.hpp"
#include "System/OsString/Posix.hpp"

namespace foundry {
namespace system_directory_internal_common {

namespace {
using platform::Int;
using platform::ShortByteString;
using platform::String;
using platform::Word8;
namespace fp = system_ospath;

// The reference points into p, so it must not outlive p or be used after p is assigned to.
const ShortByteString& bytes(const OsPath& p) noexcept { return p.getOsString.getPosixString; }
OsPath wrap(ShortByteString s) { return OsPath{system_osstring_internal_types::PosixString{std::move(s)}}; }

// The codec that turns a path into an error's file name: UTF-8, U+FFFD for a byte that does not
// decode, never failing.
const platform::TextEncoding& unixEnc() {
  // Built once on first use and never destroyed, so the reference stays valid even while other
  // statics are torn down at exit.
  static const platform::TextEncoding* e =
      new platform::TextEncoding(platform::mkUTF8(platform::CodingFailureMode::TransliterateCodingFailure));
  return *e;
}

constexpr platform::SrcLoc kRightOrErrorLoc{"folderops", "System.Directory.Internal.Common",
                                            "System/Directory/Internal/Common", 110, 26, 110, 31};

constexpr bool isSep(Word8 b) noexcept { return b == '/'; }

// The shared constants of simplification.
const OsPath& dotPath() {
  static const OsPath p = wrap(ShortByteString::fromStatic(reinterpret_cast<const Word8*>("."), 1));
  return p;
}
const OsPath& dotDotPath() {
  static const OsPath p = wrap(ShortByteString::fromStatic(reinterpret_cast<const Word8*>(".."), 2));
  return p;
}
const OsPath& sepPath() {
  static const OsPath p = wrap(ShortByteString::fromStatic(reinterpret_cast<const Word8*>("/"), 1));
  return p;
}
const OsPath& verbatimPrefix() {
  // The escaped literal stands for four characters, two backslashes, a question mark and a
  // backslash, hence the length 4 without the NUL.
  static const OsPath p = wrap(ShortByteString::fromStatic(reinterpret_cast<const Word8*>("\\\\?\\"), 4));
  return p;
}

// Whether the code point of a byte is a letter (general categories L*): the ASCII letters and
// Latin-1's ª, µ, º and its accented letters.
constexpr bool isLatin1Letter(Word8 b) noexcept {
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  if (b == 0xAA || b == 0xB5 || b == 0xBA) return true;
  // From 0xC0 up, everything is a letter except the multiplication sign (0xD7) and the division
  // sign (0xF7).
  return b >= 0xC0 && b != 0xD7 && b != 0xF7;
}

// ---- Enumerations ------------------------------------------------------------------------

template <class T>
struct EnumInfo;
// Each table is indexed by the enumerator's value, so names must follow the declaration order in
// the header and last must equal the highest value. Adding an enumerator means changing both.
template <>
struct EnumInfo<FileType> {
  static constexpr std::u32string_view name = U"FileType";
  static constexpr Int last = 3;
  static constexpr platform::SrcLoc loc{"folderops", "System.Directory.Internal.Common",
                                        "System/Directory/Internal/Common", 222, 34, 222, 38};
  static constexpr std::array<std::u32string_view, 4> names{U"File", U"SymbolicLink", U"Directory",
                                                            U"DirectoryLink"};
};
template <>
struct EnumInfo<XdgDirectory> {
  static constexpr std::u32string_view name = U"XdgDirectory";
  static constexpr Int last = 3;
  static constexpr platform::SrcLoc loc{"folderops", "System.Directory.Internal.Common",
                                        "System/Directory/Internal/Common", 309, 22, 309, 26};
  static constexpr std::array<std::u32string_view, 4> names{U"XdgData", U"XdgConfig", U"XdgCache",
                                                            U"XdgState"};
};
template <>
struct EnumInfo<XdgDirectoryList> {
  static constexpr std::u32string_view name = U"XdgDirectoryList";
  static constexpr Int last = 1;
  static constexpr platform::SrcLoc loc{"folderops", "System.Directory.Internal.Common",
                                        "System/Directory/Internal/Common", 335, 22, 335, 26};
  static constexpr std::array<std::u32string_view, 2> names{U"XdgDataDirs", U"XdgConfigDirs"};
};

template <class T>
[[noreturn]] void enumError(std::u32string_view op, std::u32string_view what) {
  String msg(op);
  msg += U'{';
  msg += EnumInfo<T>::name;
  msg += U"}: tried to take `";
  msg += op;
  msg += U"' of ";
  msg += what;
  msg += U" tag in enumeration";
  platform::error(std::move(msg), EnumInfo<T>::loc);
}

template <class T>
T succOf(T x) {
  Int i = static_cast<Int>(x);
  // The check comes before the cast, so no value outside the enumerators is formed: Directory (2)
  // gives DirectoryLink (3), and DirectoryLink raises.
  if (i >= EnumInfo<T>::last) enumError<T>(U"succ", U"last");
  return static_cast<T>(i + 1);
}
template <class T>
T predOf(T x) {
  Int i = static_cast<Int>(x);
  if (i <= 0) enumError<T>(U"pred", U"first");
  return static_cast<T>(i - 1);
}
template <class T>
T toEnumOf(Int n) {
  if (n < 0 || n > EnumInfo<T>::last) {
    String msg = U"toEnum{";
    msg += EnumInfo<T>::name;
    msg += U"}: tag (";
    platform::showDecimal(static_cast<long long>(n), msg);
    msg += U") is outside of enumeration's range (0,";
    platform::showDecimal(static_cast<long long>(EnumInfo<T>::last), msg);
    msg += U')';
    platform::error(std::move(msg), EnumInfo<T>::loc);
  }
  return static_cast<T>(n);
}
// The ordinals from, from + step, ... up to (step >= 0) or down to (step < 0) the bound, each as
// its constructor; a step of 0 within the bound repeats without end.
template <class T>
platform::Enumeration<T> stepped(Int from, Int step, Int bound) {
  // Each element is computed from its index k alone, so the function keeps no state between calls.
  // An empty optional marks an index past the bound.
  return platform::Enumeration<T>([=](platform::Word64 k) -> std::optional<T> {
    __extension__ using Int128 = __int128;
    // The index may be as large as 64 bits allow, so the product is formed in 128 bits, where it
    // cannot overflow for the small steps used here.
    Int128 v = static_cast<Int128>(from) + static_cast<Int128>(k) * step;
    if (step >= 0 ? v > bound : v < bound) return std::nullopt;
    return static_cast<T>(static_cast<Int>(v));
  });
}
template <class T>
platform::Enumeration<T> fromThen(T x, T y) {
  Int a = static_cast<Int>(x), b = static_cast<Int>(y);
  // The direction picks the bound. File, Directory gives step 2 and bound 3, so 0, 2 and then 4
  // ends it; DirectoryLink, SymbolicLink gives step -2 and bound 0, so 3, 1 and then -1 ends it.
  // Equal arguments give step 0, which repeats without end.
  return stepped<T>(a, b - a, b >= a ? EnumInfo<T>::last : 0);
}
template <class T>
platform::Enumeration<T> fromThenTo(T x, T y, T z) {
  Int a = static_cast<Int>(x), b = static_cast<Int>(y);
  // A z on the wrong side of x gives nothing: from 2 with step 1 and bound 1, the first value is
  // already past the bound.
  return stepped<T>(a, b - a, static_cast<Int>(z));
}

template <class T>
platform::ReadPrec<T> enumReader() {
  constexpr auto& names = EnumInfo<T>::names;
  // The index pack makes one reader per name, and each reader yields its own index cast back to
  // the enum. This is the inverse of the lookup that Show does in the same array.
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return platform::parens(platform::choice(
        platform::readConstructor<T>(names[I], [] { return static_cast<T>(I); })...));
  }(std::make_index_sequence<names.size()>{});
}

}  // namespace

// ---- Error helpers ---------------------------------------------------------------------------

platform::IOException ioeAddLocation(const platform::IOException& e, std::u32string_view name) {
  // Each wrapper puts its name in front, so nested operations read outermost first: adding b and
  // then a to an empty location gives a:b.
  if (e.ioe_location().empty()) return e.withLocation(String(name));
  String loc;
  loc.reserve(name.size() + 1 + e.ioe_location().size());
  loc += name;
  loc += U':';
  loc += e.ioe_location();
  return e.withLocation(std::move(loc));
}

String displayPath(const OsPath& path) {
  return rightOrError(system_osstring_posix::decodeWith(unixEnc(), path.getOsString));
}

platform::IOException ioeSetOsPath(const platform::IOException& e, const OsPath& path) {
  return e.withFilename(displayPath(path));
}

namespace detail {
void rightOrErrorFailed(const String& text) { platform::error(text, kRightOrErrorLoc); }

platform::IOException withDescription(const platform::IOException& e, const String& s) {
  // The constructor takes its fields by position; s goes in the description's place and the rest
  // are carried over from e.
  return platform::IOException(e.ioe_handle(), e.ioe_type(), e.ioe_location(), s, e.ioe_errno(),
                               e.ioe_filename());
}
}  // namespace detail

String so(const OsString& s) {
  // This uses the strict codec, so a malformed byte raises here, where displayPath would
  // substitute a character.
  return rightOrError(system_osstring_posix::decodeWith(platform::utf8Encoding(), s.getOsString));
}

OsString os(std::u32string_view s) {
  return OsString{rightOrError(system_osstring_posix::encodeWith(platform::utf8Encoding(), s))};
}

void copyHandleData(const platform::Handle& from, const platform::Handle& to) {
  detail::located(U"copyData", [&] {
    // The buffer starts uninitialised; just the n bytes that a read filled are passed on to the
    // write.
    auto buf = std::make_unique_for_overwrite<Word8[]>(copyHandleData_bufferSize);
    for (;;) {
      Int n = platform::hGetBuf(from, buf.get(), copyHandleData_bufferSize);
      if (n <= 0) return;
      platform::hPutBuf(to, buf.get(), n);
    }
  });
}

// ---- Simplification --------------------------------------------------------------------------

OsPath emptyToCurDir(const OsPath& path) { return bytes(path).empty() ? dotPath() : path; }

OsPath normaliseTrailingSep(const OsPath& path) {
  const ShortByteString& s = bytes(path);
  std::size_t n = s.size();
  std::size_t k = n;
  while (k > 0 && isSep(s[k - 1])) --k;
  // Nothing was trimmed, which also covers the empty path, so the original is returned without a
  // copy.
  if (k == n) return path;
  // One separator replaces the whole run: "a//" has n = 3 and k = 1 and yields two bytes, while
  // "///" has k = 0 and yields the separator alone.
  return wrap(ShortByteString::create(k + 1, [&](Word8* out) {
    if (k != 0) std::memcpy(out, s.data(), k);
    out[k] = '/';
  }));
}

OsPath normalisePathSeps(const OsPath& path) {
  // '/' is the only separator and is written as itself.
  return path;
}

std::vector<OsPath> expandDots(const std::vector<OsPath>& components) {
  std::vector<OsPath> stack;
  stack.reserve(components.size());
  for (const OsPath& c : components) {
    if (c == dotPath()) continue;
    if (c == dotDotPath()) {
      // A ".." already on the stack cannot be cancelled by another one. The components "..", "a",
      // ".." push twice and pop once, leaving ".."; "..", ".." stays as it is.
      if (stack.empty() || stack.back() == dotDotPath()) {
        stack.push_back(c);
      } else {
        stack.pop_back();
      }
      continue;
    }
    stack.push_back(c);
  }
  return stack;
}

namespace {
// The high bit of each byte of x that equals c.
constexpr platform::Word64 bytesEqual(platform::Word64 x, Word8 c) noexcept {
  constexpr platform::Word64 low7 = 0x7F7F7F7F7F7F7F7FULL;
  // The multiplication copies c into all eight bytes, so the XOR leaves zero exactly where x holds
  // c.
  platform::Word64 y = x ^ (0x0101010101010101ULL * c);
  // The sum is at most 0xFE per byte, so no carry reaches a neighbour. A zero byte gives 0x7F,
  // whose complement is 0x80; a byte of 0x01 gives 0x80, the OR makes it 0xFF, and the complement
  // is 0.
  return ~(((y & low7) + low7) | y | low7);
}
platform::Word64 load8(const Word8* p) noexcept {
  platform::Word64 w;
  // Copying through memcpy permits an address of any alignment.
  std::memcpy(&w, p, 8);
  return w;
}
// Whether `normalise` gives the path back unchanged: "." and "./", or a path with no doubled
// separator, no "." component and no leading "./" (a trailing "/." counts as a "." component).
// Eight bytes at a time find each '/' before a '/' or a '.'; those are looked at one by one.
bool alreadySimple(const Word8* p, std::size_t n) noexcept {
  // The first byte is read at once, so n must be at least 1; simplifyPosix returns the empty path
  // before calling.
  if (p[0] == '.' && (n == 1 || (n == 2 && p[1] == '/'))) return true;
  if (n >= 2 && p[0] == '.' && p[1] == '/') return false;
  auto bad = [&](std::size_t i) {
    // Callers keep i + 1 < n. The byte at i + 2 is read only when it exists, because the end test
    // comes first.
    return p[i] == '/' && (p[i + 1] == '/' || (p[i + 1] == '.' && (i + 2 == n || p[i + 2] == '/')));
  };
  std::size_t i = 0;
  // The second load covers bytes i + 1 to i + 8, so a block needs nine bytes left, not eight.
  for (; i + 9 <= n; i += 8) {
    platform::Word64 next = load8(p + i + 1);
    platform::Word64 m = bytesEqual(load8(p + i), '/') & (bytesEqual(next, '/') | bytesEqual(next, '.'));
    for (; m != 0; m &= m - 1) {
      // With the lowest byte first in memory, a hit in byte 2 sets bit 23, and 23 / 8 gives 2
      // again. The exact test is still needed, since "/.a" passes the mask but is already simple.
      if (bad(i + static_cast<std::size_t>(__builtin_ctzll(m)) / 8)) return false;
    }
  }
  for (; i + 1 < n; ++i)
    if (bad(i)) return false;
  return true;
}
}  // namespace

// One pass over the bytes into a buffer of the input's length, then one exact copy (none when
// the path is already simple): the same result as `normalise`, which the tests and the fuzz
// target check.
OsPath simplifyPosix(const OsPath& path) {
  const ShortByteString& s = bytes(path);
  const std::size_t n = s.size();
  if (n == 0) return path;
  const Word8* p = s.data();
  if (alreadySimple(p, n)) return path;
  Word8 small[512];
  std::unique_ptr<Word8[]> big;
  Word8* out = small;
  // Paths of up to 511 bytes are built on the stack and longer ones on the heap; big owns that
  // memory until the final copy is made.
  if (n + 1 > sizeof small) {
    big = std::make_unique_for_overwrite<Word8[]>(n + 1);
    out = big.get();
  }
  std::size_t w = 0;
  std::size_t i = 0;
  if (isSep(p[0])) {
    out[w++] = '/';
    while (i < n && isSep(p[i])) ++i;
  }
  // Where the components begin: 0 marks a relative path, and anything else means a root was
  // written.
  const std::size_t d = i;
  bool any = false;
  while (i < n) {
    std::size_t j = i;
    while (j < n && !isSep(p[j])) ++j;
    if (!(j - i == 1 && p[i] == '.')) {
      // The separator goes before each kept component but the first, so dropped "." components
      // leave no stray separators behind.
      if (any) out[w++] = '/';
      std::memcpy(out + w, p + i, j - i);
      w += j - i;
      any = true;
    }
    while (j < n && isSep(p[j])) ++j;
    i = j;
  }
  // A relative path made up of "." components would otherwise come out empty.
  if (d == 0 && !any) out[w++] = '.';
  // Looks at the input, since the scan has dropped its trailing separators. "a/." has n = 3 and d
  // = 0 and becomes "a/"; in "/." the dot sits at d itself, so the root gains nothing.
  const bool asksDir =
      n > d && (isSep(p[n - 1]) || (p[n - 1] == '.' && n - 1 > d && isSep(p[n - 2])));
  // Here w is at least 1: a root, a component or the added "." has been written.
  if (asksDir && out[w - 1] != '/') out[w++] = '/';
  return wrap(ShortByteString(out, w));
}

OsPath simplifyWindows(const OsPath& path) {
  if (bytes(path).empty()) return path;
  auto [drive, rest] = fp::splitDrive(path);
  OsPath nd = normaliseTrailingSep(normalisePathSeps(drive));
  {
    const ShortByteString& b = bytes(nd);
    // A letter and a colon, followed by nothing but separators.
    bool letterDrive = b.size() >= 2 && isLatin1Letter(b[0]) && b[1] == ':';
    for (std::size_t k = 2; letterDrive && k < b.size(); ++k) letterDrive = isSep(b[k]);
    if (letterDrive) {
      Word8 up = static_cast<Word8>(platform::toUpperSimple(b[0]) & 0xFF);
      // b refers to the bytes of nd itself, so the new string is completed before nd is replaced.
      nd = wrap(ShortByteString::create(b.size(), [&](Word8* o) {
        std::memcpy(o, b.data(), b.size());
        o[0] = up;
      }));
    }
  }
  // After this prefix the rest is kept byte for byte, with no "." or ".." resolved.
  if (nd == verbatimPrefix()) return nd + rest;
  const ShortByteString& rb = bytes(rest);
  const bool absolute =
      !bytes(drive).empty() && !system_ospath_posix_internal::isRelativeDrive(bytes(drive));
  // Both ends are noted before splitting, because the pieces lose their separators.
  const bool startsSep = !rb.empty() && isSep(rb[0]);
  const bool endsSep = !rb.empty() && isSep(rb[rb.size() - 1]);
  std::vector<OsPath> pieces;
  for (const OsPath& piece : fp::splitPath(rest)) {
    OsPath c = fp::dropTrailingPathSeparator(piece);
    if (c != sepPath()) pieces.push_back(std::move(c));
  }
  std::vector<OsPath> comps = expandDots(pieces);
  if (absolute || startsSep) {
    // Nothing lies above a root, so leading ".." components are dropped: "..", "a" leaves "a".
    // Counting the leading run is enough, since expandDots leaves no ".." after an ordinary
    // component.
    std::size_t k = 0;
    while (k < comps.size() && comps[k] == dotDotPath()) ++k;
    comps.erase(comps.begin(), comps.begin() + static_cast<std::ptrdiff_t>(k));
  }
  OsPath joined = fp::joinPath(comps);
  if (startsSep) joined = sepPath() + joined;
  // The order matters: "a/../" joins to nothing, becomes "." here and then "./" on the next line.
  // An absolute path that cancels out stays empty and gets no extra separator, as its drive stands
  // alone.
  if (!absolute && (bytes(drive).empty() || endsSep)) joined = emptyToCurDir(joined);
  if (endsSep && !(absolute && bytes(joined).empty())) joined = fp::addTrailingPathSeparator(joined);
  return fp::joinDrive(nd, joined);
}

}  // namespace system_directory_internal_common

// ---- Interfaces of the value types -----------------------------------------------------------

namespace platform {

namespace c = system_directory_internal_common;

void Show<c::FileType>::showsPrec(int, c::FileType t, String& out) {
  out += c::EnumInfo<c::FileType>::names[static_cast<std::size_t>(t)];
}
void Show<c::XdgDirectory>::showsPrec(int, c::XdgDirectory t, String& out) {
  out += c::EnumInfo<c::XdgDirectory>::names[static_cast<std::size_t>(t)];
}
void Show<c::XdgDirectoryList>::showsPrec(int, c::XdgDirectoryList t, String& out) {
  out += c::EnumInfo<c::XdgDirectoryList>::names[static_cast<std::size_t>(t)];
}
void Show<c::Permissions>::showsPrec(int d, const c::Permissions& p, String& out) {
  // Parentheses start at precedence 11, the level at which a constructor's argument is shown.
  showParen(d >= 11, out, [&] {
    auto field = [&](std::u32string_view label, bool v) {
      out += label;
      out += v ? U"True" : U"False";
    };
    field(U"Permissions {readable = ", p.readable);
    field(U", writable = ", p.writable);
    field(U", executable = ", p.executable);
    field(U", searchable = ", p.searchable);
    out += U'}';
  });
}

ReadPrec<c::FileType> Read<c::FileType>::readPrec() { return c::enumReader<c::FileType>(); }
ReadPrec<c::XdgDirectory> Read<c::XdgDirectory>::readPrec() {
  return c::enumReader<c::XdgDirectory>();
}
ReadPrec<c::XdgDirectoryList> Read<c::XdgDirectoryList>::readPrec() {
  return c::enumReader<c::XdgDirectoryList>();
}
ReadPrec<c::Permissions> Read<c::Permissions>::readPrec() {
  // The lambda fills the struct by position, so labels and parameters must keep its field order,
  // and the labels must match those showsPrec writes for shown text to read back.
  return parens(readRecord<c::Permissions, bool, bool, bool, bool>(
      U"Permissions", {U"readable", U"writable", U"executable", U"searchable"},
      [](bool r, bool w, bool x, bool s) { return c::Permissions{r, w, x, s}; }));
}

// enumFrom stops at the last enumerator instead of raising as succ does, and enumFromTo is empty
// when y comes before x.
#define FOLDEROPS_ENUM_BODY(T)                                                                  \
  T Enum<T>::succ(T x) { return c::succOf(x); }                                                 \
  T Enum<T>::pred(T x) { return c::predOf(x); }                                                 \
  T Enum<T>::toEnum(Int n) { return c::toEnumOf<T>(n); }                                        \
  Enumeration<T> Enum<T>::enumFrom(T x) {                                                       \
    return c::stepped<T>(static_cast<Int>(x), 1, c::EnumInfo<T>::last);                         \
  }                                                                                             \
  Enumeration<T> Enum<T>::enumFromThen(T x, T y) { return c::fromThen(x, y); }                  \
  Enumeration<T> Enum<T>::enumFromTo(T x, T y) {                                                \
    return c::stepped<T>(static_cast<Int>(x), 1, static_cast<Int>(y));                          \
  }                                                                                             \
  Enumeration<T> Enum<T>::enumFromThenTo(T x, T y, T z) { return c::fromThenTo(x, y, z); }
FOLDEROPS_ENUM_BODY(c::FileType)
FOLDEROPS_ENUM_BODY(c::XdgDirectory)
FOLDEROPS_ENUM_BODY(c::XdgDirectoryList)
#undef FOLDEROPS_ENUM_BODY

}  // namespace platform
}  // namespace foundry
