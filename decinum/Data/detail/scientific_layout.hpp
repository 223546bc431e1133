// The formatting core of the decimal text forms (not to be included by users: it serves
// Data/Scientific/Text.cpp, Data/ByteString/Builder/Scientific.cpp and
// Data/Text/Lazy/Builder/Scientific.cpp). A `Layout` is the text of one number as a few pieces:
// literal or digit runs, runs of "0" characters given by their count, and a decimal exponent.
// The three outputs write the same pieces, so they write the same text; a run of zeros is a
// count, so a huge exponent in fixed form costs nothing until its zeros are written.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <platform/core/base.hpp>
#include <platform/text/float_format.hpp>

#include "Data/Scientific.hpp"

namespace foundry::data_scientific::detail {

// Stores in `into.digits` the decimal digits of |c| as characters (GMP's conversion), most
// significant first, trailing zeros stripped, and returns the exponent e of 0.d1...dn x 10^e for
// the value c x 10^exponent, computed in 64 bits (wrapping). For c = 0: "0" and 0.
class Layout;
[[nodiscard]] platform::Int decimalDigits(const platform::Integer& c, platform::Int exponent,
                                         Layout& into);

struct Piece {
  enum class Kind : unsigned char { Text, Zeros, Exponent };
  Kind kind;
  const char* text;      // Text: the characters (into the layout's buffer or a literal)
  platform::Word64 n;    // Text: the length; Zeros: the count; Exponent: the value's bit pattern
};

class Layout {
 public:
  Layout() = default;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  // The text of x in format f with the given decimals.
  void build(platform::FloatFormat f, std::optional<platform::Int> decimals, const Scientific& x);

  [[nodiscard]] std::size_t size() const noexcept { return count_; }
  [[nodiscard]] const Piece& operator[](std::size_t i) const noexcept { return pieces_[i]; }
  // The number of bytes of the text, when it has at most `limit` (else nullopt).
  [[nodiscard]] std::optional<std::size_t> boundedLength(platform::Word64 limit) const noexcept;
  // Writes the whole text at p (which has room for `boundedLength`), returning the end.
  char* writeAll(char* p) const noexcept;

  // Used by the layout rules (Text.cpp).
  void text(const char* s, platform::Word64 n) {
    if (n > 0) pieces_[count_++] = Piece{Piece::Kind::Text, s, n};
  }
  void lit(std::string_view s) { text(s.data(), s.size()); }
  void zeros(platform::Word64 n) {
    if (n > 0) pieces_[count_++] = Piece{Piece::Kind::Zeros, nullptr, n};
  }
  void exponent(platform::Int e) {
    pieces_[count_++] = Piece{Piece::Kind::Exponent, nullptr, static_cast<platform::Word64>(e)};
  }
  // Character storage that does not move while the layout lives: inline for short runs.
  class Chars {
   public:
    char* reserve(std::size_t n) {
      if (n <= sizeof(small_)) {
        ptr_ = small_;
      } else {
        big_.assign(n, '\0');
        ptr_ = big_.data();
      }
      len_ = n;
      return ptr_;
    }
    void shrink(std::size_t n) noexcept { len_ = n; }
    [[nodiscard]] const char* data() const noexcept { return ptr_; }
    [[nodiscard]] std::size_t size() const noexcept { return len_; }
    [[nodiscard]] std::string_view view() const noexcept { return {ptr_, len_}; }

   private:
    char small_[48];
    std::string big_;
    char* ptr_ = small_;
    std::size_t len_ = 0;
  };
  Chars digits;   // the digit characters of the magnitude
  Chars rounded;  // the digits changed by rounding, when some are

 private:
  std::array<Piece, 16> pieces_{};
  std::size_t count_ = 0;
};

// Appends the text of s to out (the string forms).
void appendScientific(platform::FloatFormat f, std::optional<platform::Int> decimals,
                      const Scientific& s, platform::String& out);

}  // namespace foundry::data_scientific::detail
