#include <platform/core/posix_types.hpp>

namespace foundry::platform {

void Show<POSIXTime>::showsPrec(int d, POSIXTime t, String& out) {
  constexpr Int128 perSecond = 1'000'000'000'000;
  Int128 p = t.picoseconds();
  bool negative = p < 0;
  // The magnitude in unsigned arithmetic, so that the least value has one too.
  __extension__ using Word128 = unsigned __int128;
  Word128 m = negative ? Word128(0) - static_cast<Word128>(p) : static_cast<Word128>(p);
  Word128 whole = m / perSecond;
  Word64 fraction = static_cast<Word64>(m % perSecond);
  showParen(negative && d > 6, out, [&] {
    if (negative) out += U'-';
    // The whole seconds may pass 64 bits: digits from the least significant.
    Char digits[40];
    int n = 0;
    do {
      digits[n++] = static_cast<Char>(U'0' + static_cast<int>(whole % 10));
      whole /= 10;
    } while (whole != 0);
    while (n > 0) out += digits[--n];
    if (fraction != 0) {
      out += U'.';
      Char f[12];
      for (int k = 11; k >= 0; --k) {
        f[k] = static_cast<Char>(U'0' + static_cast<int>(fraction % 10));
        fraction /= 10;
      }
      int last = 11;
      while (f[last] == U'0') --last;
      out.append(f, static_cast<std::size_t>(last + 1));
    }
    out += U's';
  });
}

}  // namespace foundry::platform
