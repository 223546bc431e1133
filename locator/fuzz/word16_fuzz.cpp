// Fuzz-chosen 16-bit string operations on fuzz bytes, odd counts included: each gives what a
// plain model over the list of units gives, or, where the operation checks the count, the
// uneven-bytes failure.
//
// Input: one byte choosing the operation, two parameter bytes (a count or index, and a unit
// pattern for the predicates), one byte splitting the rest into a pattern and the string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>

#include "System/OsPath/Data/ByteString/Short/Word16.hpp"
#include "fuzz_check.hpp"

namespace foundry {
namespace w = system_ospath_data_bytestring_short_word16;
using platform::Int;
using platform::ShortByteString;
using platform::Word16;
using platform::Word8;
using Units = std::vector<Word16>;

namespace {
// Joins two bytes at a time, low byte first, so 61 00 gives 0x0061. The bound i + 1 < size leaves
// out the last byte of an odd count: three bytes give one unit.
Units unitsOf(const ShortByteString& s) {
  Units u;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) u.push_back(static_cast<Word16>(s[i] | s[i + 1] << 8));
  return u;
}
ShortByteString pack(const Units& u) { return w::pack(u); }
// Searching backwards from position 0 can match only at the start, so this is a prefix test. It
// tells the uneven failure from other ErrorCalls, such as the one head raises on an empty string.
bool isUneven(const platform::ErrorCall& e) {
  return platform::utf8(e.message()).rfind("Uneven number of bytes: ", 0) == 0;
}
// Half-open range [a, b) in units. It needs a <= b <= u.size(), which callers get from clampN or
// from a search inside u.
Units slice(const Units& u, std::size_t a, std::size_t b) { return Units(u.begin() + a, u.begin() + b); }
// Limits a signed count to 0..len: with len 3, -5 gives 0, 2 gives 2 and 100 gives 3. The sign is
// tested first, so a negative count is never cast to an unsigned one.
std::size_t clampN(Int n, std::size_t len) {
  return n <= 0 ? 0 : static_cast<std::size_t>(n) >= len ? len : static_cast<std::size_t>(n);
}
// The first unit position where the pattern's bytes occur at an even offset of s's bytes.
std::optional<std::size_t> occurrence(const ShortByteString& pat, const ShortByteString& s) {
  // The bound is in bytes while i counts units, so odd lengths work too: a one-byte pattern in
  // three bytes is tried at i = 0 and i = 1.
  for (std::size_t i = 0; 2 * i + pat.size() <= s.size(); ++i) {
    // An empty pattern matches at unit 0, even in an empty string, without reaching memcmp.
    if (pat.size() == 0 || std::memcmp(s.data() + 2 * i, pat.data(), pat.size()) == 0) return i;
  }
  return std::nullopt;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The four header bytes are read unconditionally below, and size - 4 would wrap for a shorter
  // input.
  if (size < 4) return 0;
  // Gives 0 to 23. The cases below name 0 to 22, so only 23 reaches the default branch.
  const int op = data[0] % 24;
  // Read as signed, -128 to 127, so negative counts and counts past the end both come up.
  const Int n = static_cast<Int>(static_cast<std::int8_t>(data[1]));
  // Setting bit 0 keeps the mask from being zero, which would make p accept every unit. With a
  // parameter byte of 0x10 the mask is 0x11 and val is 0, so p accepts units whose bits 0 and 4
  // are clear.
  const Word16 mask = static_cast<Word16>(data[2] | 1);
  const Word16 val = static_cast<Word16>(data[2] & 0x0F);
  auto p = [&](Word16 u) { return (u & mask) == (val & mask); };
  // At most 7 bytes and never more than remain, so the pattern may be empty or of odd length and
  // the string may be empty.
  std::size_t cut = std::min<std::size_t>(data[3] % 8, size - 4);
  ShortByteString pat(data + 4, cut);
  ShortByteString s(data + 4 + cut, size - 4 - cut);
  const bool odd = s.size() % 2 != 0;
  const Units u = unitsOf(s);
  const std::size_t len = u.size();
  const platform::CallSiteStack cs;
  // The pieces between the units satisfying q, the list way.
  auto splitModel = [&](auto q) {
    std::vector<ShortByteString> model;
    // An empty string has no pieces at all, rather than one empty piece.
    if (len == 0) return model;
    Units cur;
    for (Word16 x : u) {
      if (q(x)) {
        model.push_back(pack(cur));
        cur.clear();
      } else {
        cur.push_back(x);
      }
    }
    // The last piece is added even when empty, so there is one more piece than separators: units 1
    // 0 2 0 split at 0 give {1}, {2} and {}.
    model.push_back(pack(cur));
    return model;
  };

  // Whether the operation must raise the uneven failure on this input.
  bool expectUneven = odd;
  if (op == 20) expectUneven = odd && n >= 0;                      // indexMaybe: negative first
  // These two reach the count check only once the pattern is found at an even offset. Operation 22
  // answers true for an empty pattern before any check, while operation 21 still finds it at 0 and
  // must raise on an odd count.
  if (op == 21 || op == 22) expectUneven = odd && occurrence(pat, s).has_value() &&
                                           !(op == 22 && pat.empty());
  // On an odd count most cases throw inside the call under test, so the comparison with the model
  // is not made. The check after the switch and the handler then settle whether that was right.
  try {
    switch (op) {
      case 0: FUZZ_CHECK(w::take(n, s) == pack(slice(u, 0, clampN(n, len)))); break;
      case 1: FUZZ_CHECK(w::drop(n, s) == pack(slice(u, clampN(n, len), len))); break;
      // The subtraction cannot wrap, as clampN returns at most len: five units and n = 2 give the
      // slice 3 to 5.
      case 2: FUZZ_CHECK(w::takeEnd(n, s) == pack(slice(u, len - clampN(n, len), len))); break;
      case 3: FUZZ_CHECK(w::dropEnd(n, s) == pack(slice(u, 0, len - clampN(n, len)))); break;
      case 4: {
        auto [a, b] = w::splitAt(n, s);
        FUZZ_CHECK(a == pack(slice(u, 0, clampN(n, len))) && b == pack(slice(u, clampN(n, len), len)));
        break;
      }
      case 5: {
        auto [a, b] = w::break_(p, s);
        std::size_t k = static_cast<std::size_t>(std::find_if(u.begin(), u.end(), p) - u.begin());
        FUZZ_CHECK(a == pack(slice(u, 0, k)) && b == pack(slice(u, k, len)));
        break;
      }
      case 6: {
        auto [a, b] = w::breakEnd(p, s);
        // k ends one past the last unit satisfying p, so that unit stays in the first part. If
        // none does, k is 0 and the first part is empty.
        std::size_t k = len;
        while (k > 0 && !p(u[k - 1])) --k;
        FUZZ_CHECK(a == pack(slice(u, 0, k)) && b == pack(slice(u, k, len)));
        break;
      }
      case 7: {
        std::size_t k = 0;
        while (k < len && p(u[k])) ++k;
        FUZZ_CHECK(w::takeWhile(p, s) == pack(slice(u, 0, k)) && w::dropWhile(p, s) == pack(slice(u, k, len)));
        break;
      }
      case 8: {
        // k ends at the start of the longest suffix whose units all satisfy p, and both functions
        // must cut there.
        std::size_t k = len;
        while (k > 0 && p(u[k - 1])) --k;
        FUZZ_CHECK(w::dropWhileEnd(p, s) == pack(slice(u, 0, k)));
        FUZZ_CHECK(w::takeWhileEnd(p, s) == pack(slice(u, k, len)));
        break;
      }
      case 9: {
        Units m = u;
        for (Word16& x : m) x = static_cast<Word16>(x ^ mask);
        FUZZ_CHECK(w::map([&](Word16 x) { return static_cast<Word16>(x ^ mask); }, s) == pack(m));
        break;
      }
      case 10: FUZZ_CHECK(w::reverse(s) == pack(Units(u.rbegin(), u.rend()))); break;
      case 11: {
        Units yes, no;
        for (Word16 x : u) (p(x) ? yes : no).push_back(x);
        FUZZ_CHECK(w::filter(p, s) == pack(yes));
        auto [a, b] = w::partition(p, s);
        FUZZ_CHECK(a == pack(yes) && b == pack(no));
        break;
      }
      case 12: FUZZ_CHECK(w::splitWith(p, s) == splitModel(p)); break;
      case 13: {
        Word16 x = static_cast<Word16>(val);
        auto idx = w::elemIndex(x, s);
        auto it = std::find(u.begin(), u.end(), x);
        FUZZ_CHECK(w::elem(x, s) == (it != u.end()));
        // The index counts units, not bytes, because it is a distance within u.
        FUZZ_CHECK(idx == (it == u.end() ? std::nullopt : std::optional<Int>(it - u.begin())));
        FUZZ_CHECK(w::count(x, s) == std::count(u.begin(), u.end(), x));
        FUZZ_CHECK(static_cast<Int>(w::elemIndices(x, s).size()) == w::count(x, s));
        FUZZ_CHECK(w::split(x, s) == splitModel([x](Word16 y) { return y == x; }));
        break;
      }
      case 14: FUZZ_CHECK(w::cons(mask, s) == pack([&] { Units m{mask}; m.insert(m.end(), u.begin(), u.end()); return m; }())); break;
      case 15: FUZZ_CHECK(w::snoc(s, mask) == pack([&] { Units m = u; m.push_back(mask); return m; }())); break;
      case 16: {
        auto r = w::uncons(s);
        FUZZ_CHECK(r.has_value() == (len > 0));
        if (r) FUZZ_CHECK(r->first == u[0] && r->second == pack(slice(u, 1, len)));
        auto q = w::unsnoc(s);
        if (q) FUZZ_CHECK(q->second == u[len - 1] && q->first == pack(slice(u, 0, len - 1)));
        break;
      }
      case 17: {
        // The result is dropped because the call must throw. If it returns, the check after the
        // switch fails, expectUneven being true.
        if (odd) {
          (void)w::head(cs, s);
        } else if (len == 0) {
          // An empty string has an even count, so head must raise a failure of another kind than
          // the uneven one.
          try {
            (void)w::head(cs, s);
            FUZZ_CHECK(false);
          } catch (const platform::ErrorCall& e) {
            FUZZ_CHECK(!isUneven(e));
          }
        } else {
          FUZZ_CHECK(w::head(cs, s) == u[0] && w::last(cs, s) == u[len - 1]);
          FUZZ_CHECK(w::tail(cs, s) == pack(slice(u, 1, len)) && w::init(cs, s) == pack(slice(u, 0, len - 1)));
        }
        break;
      }
      case 18: {
        if (odd) {
          (void)w::index(cs, s, n);
        } else if (n >= 0 && static_cast<std::size_t>(n) < len) {
          FUZZ_CHECK(w::index(cs, s, n) == u[static_cast<std::size_t>(n)]);
        } else {
          try {
            (void)w::index(cs, s, n);
            FUZZ_CHECK(false);
          } catch (const platform::ErrorCall& e) {
            FUZZ_CHECK(!isUneven(e));
          }
        }
        break;
      }
      case 19: {
        using W = platform::Word64;  // the hashes wrap
        // The multiplier makes the result depend on order: units 1 2 give 33 and units 2 1 give
        // 63.
        W total = w::foldl([](W a, Word16 x) { return a * 31 + x; }, W{0}, s);
        W model = 0;
        for (Word16 x : u) model = model * 31 + x;
        FUZZ_CHECK(total == model);
        // The model walks from the last unit to the first, as a right fold does: units 1 2 go from
        // 1 to 1 * 7 + 2 = 9, then 9 * 7 + 1 = 64.
        FUZZ_CHECK(w::foldr([](Word16 x, W a) { return a * 7 + x; }, W{1}, s) ==
                   [&] { W m = 1; for (std::size_t k = len; k-- > 0;) m = m * 7 + u[k]; return m; }());
        break;
      }
      case 20: {
        auto r = w::indexMaybe(s, n);
        FUZZ_CHECK(r == (n >= 0 && static_cast<std::size_t>(n) < len ? std::optional<Word16>(u[static_cast<std::size_t>(n)])
                                                                    : std::nullopt));
        break;
      }
      case 21: {
        auto [a, b] = w::breakSubstring(pat, s);
        auto at = occurrence(pat, s);
        if (at) {
          FUZZ_CHECK(a == pack(slice(u, 0, *at)) && b == pack(slice(u, *at, len)));
        } else {
          // Compared with s itself, not with pack(u), because an odd last byte must survive when
          // the pattern is absent.
          FUZZ_CHECK(a == s && b.empty());
        }
        break;
      }
      case 22: FUZZ_CHECK(w::isInfixOf(pat, s) == (pat.empty() || occurrence(pat, s).has_value())); break;
      default: {
        // The seed is the index of the next unit, so the unfold stops at n units or at the end of
        // u, whichever comes first.
        auto [str, next] = w::unfoldrN(n, [&](Int k) -> std::optional<std::pair<Word16, Int>> {
          if (k >= static_cast<Int>(len)) return std::nullopt;
          return std::pair(u[static_cast<std::size_t>(k)], k + 1);
        }, Int{0});
        Int bound = n < 0 ? 0 : n;
        std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(bound), len);
        FUZZ_CHECK(str == pack(slice(u, 0, k)));
        // The text is built from u, which holds whole units only, so an odd count in s must not
        // raise here.
        expectUneven = false;
        (void)next;
        break;
      }
    }
    // Reached only when nothing was thrown, so it catches an operation that accepted an odd count
    // it had to refuse.
    FUZZ_CHECK(!expectUneven);
  } catch (const platform::ErrorCall& e) {
    FUZZ_CHECK(isUneven(e) && expectUneven);
  }
  return 0;
}
}  // namespace foundry
