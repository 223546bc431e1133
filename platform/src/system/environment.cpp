#include <platform/system/environment.hpp>

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <platform/system/detail/locale_step.hpp>

#include <platform/core/exception.hpp>
#include <platform/text/codec.hpp>

namespace foundry::platform {

namespace detail {

std::size_t localeDecodeStep(const unsigned char* p, std::size_t n, bool more, char32_t& c) {
  const unsigned char b = p[0];
  // The sequence's length, and the range of its second byte that keeps it well formed (no
  // overlong form, no surrogate, nothing beyond U+10FFFF).
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= n) {
      if (more) return 0;
      len = 0;
      break;
    }
    const unsigned char lower = k == 1 ? lo : 0x80, upper = k == 1 ? hi : 0xBF;
    if (p[k] < lower || p[k] > upper) {
      len = 0;
      break;
    }
  }
  if (len == 0) {
    c = static_cast<char32_t>(0xDC00 + b);
    return 1;
  }
  static constexpr unsigned char kLeadMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t v = b & kLeadMask[len];
  for (std::size_t k = 1; k < len; ++k) v = (v << 6) | (p[k] & 0x3F);
  c = v;
  return len;
}

}  // namespace detail

namespace {
// A copy of the argument vector, made once while the library loads (the C library hands every
// loaded object's initialisers argc, argv and envp) and only read after: the program may change
// its own vector later (a test framework taking its flags out, a process retitling itself). It
// is never freed, so it stays readable during static destruction.
int progArgc = 0;
char** progArgv = nullptr;

void captureProgArgv(int argc, char** argv, char**) {
  if (argv == nullptr || argc <= 0) return;
  auto** copy = static_cast<char**>(std::calloc(static_cast<std::size_t>(argc) + 1, sizeof(char*)));
  if (copy == nullptr) return;
  for (int k = 0; k < argc; ++k) {
    copy[k] = ::strdup(argv[k] != nullptr ? argv[k] : "");
    if (copy[k] == nullptr) return;
  }
  progArgc = argc;
  progArgv = copy;
}
[[gnu::used, gnu::section(".init_array")]] void (*const captureAtLoad)(int, char**, char**) =
    captureProgArgv;
}  // namespace

std::span<char* const> getProgArgv() noexcept {
  return {progArgv, static_cast<std::size_t>(progArgc)};
}

void localeDecodeAppend(std::string_view bytes, String& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // Room for one character per byte, the most there can be; trimmed at the end.
  std::size_t o = out.size();
  out.resize(o + n);
  char32_t* d = out.data();
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    std::uint64_t block;
    if (n - i >= 8 && (std::memcpy(&block, p + i, 8), (block & 0x8080808080808080ULL) == 0)) {
      for (int k = 0; k < 8; ++k) d[o + k] = p[i + k];
      i += 8;
      o += 8;
      continue;
    }
    char32_t c = 0;
    i += detail::localeDecodeStep(p + i, n - i, false, c);
    d[o++] = c;
  }
  out.resize(o);
}

String localeDecode(std::string_view bytes) {
  String out;
  localeDecodeAppend(bytes, out);
  return out;
}

namespace {
// A character the locale encoding cannot write: a surrogate that stands for no byte (outside
// U+DC80 to U+DCFF), or a value beyond U+10FFFF.
bool unencodable(char32_t c) noexcept {
  return (c >= 0xD800 && c <= 0xDFFF && (c < 0xDC80 || c > 0xDCFF)) || c > 0x10FFFF;
}
}  // namespace

std::string localeEncode(const String& text) {
  const char32_t* p = text.data();
  const std::size_t n = text.size();
  // One byte per character while they are ASCII; grown when one takes more.
  std::string out(n, '\0');
  std::size_t o = 0;
  std::size_t i = 0;
  while (i < n) {
    if (n - i >= 8) {
      char32_t any = 0;
      for (int k = 0; k < 8; ++k) any |= p[i + k];
      if (any < 0x80) {
        for (int k = 0; k < 8; ++k) out[o + k] = static_cast<char>(p[i + k]);
        i += 8;
        o += 8;
        continue;
      }
    }
    const char32_t c = p[i++];
    // At most four bytes for this character, one for each after it.
    if (out.size() < o + 4 + (n - i)) out.resize(o + 4 + (n - i) + (n - i) / 2);
    char* q = out.data() + o;
    if (c >= 0xDC80 && c <= 0xDCFF) {
      *q++ = static_cast<char>(c - 0xDC00);
    } else if (unencodable(c)) {
      *q++ = '?';
    } else if (c < 0x80) {
      *q++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *q++ = static_cast<char>(0xC0 | (c >> 6));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *q++ = static_cast<char>(0xE0 | (c >> 12));
      *q++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *q++ = static_cast<char>(0xF0 | (c >> 18));
      *q++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *q++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    o = static_cast<std::size_t>(q - out.data());
  }
  out.resize(o);
  return out;
}

bool localeEncodable(std::u32string_view text) noexcept {
  return std::none_of(text.begin(), text.end(), unencodable);
}

std::string localeEncodeName(const String& name) {
  auto bad = std::find_if(name.begin(), name.end(), unencodable);
  if (bad != name.end())
    encodingError(mkUTF8(CodingFailureMode::RoundtripFailure).textEncodingName, *bad);
  return localeEncode(name);
}

std::optional<String> lookupEnv(const String& name) {
  const std::string key = localeEncodeName(name);
  // No variable's name holds NUL or '=': the C library would see a shorter name, or match the
  // start of an entry whose value holds '=' ("A=B=v" for "A=B").
  if (key.find_first_of(std::string_view("\0=", 2)) != std::string::npos) return std::nullopt;
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return localeDecode(value);
}

String getEnv(const String& name) {
  std::optional<String> v = lookupEnv(name);
  if (!v) {
    throw IOException(std::nullopt, IOErrorType::NoSuchThing, U"getEnv", U"no environment variable",
                      std::nullopt, name);
  }
  return *std::move(v);
}

}  // namespace foundry::platform
