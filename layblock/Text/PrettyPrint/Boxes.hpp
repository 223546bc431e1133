// Text.PrettyPrint.Boxes
//
// Two-dimensional text boxes. A `Box` is a rectangle of `rows` lines and `cols` characters and
// the `Content` that fills it; boxes are put side by side (`hcat`, `append`, `appendSpaced`,
// `hsep`, `punctuateH`) or one above another (`vcat`, `above`, `aboveSpaced`, `vsep`,
// `punctuateV`), each placed in its share of the space by an `Alignment`, moved (`moveUp` ...)
// and rendered to lines of exactly the box's size (`renderBox`, `render`, `printBox`). Running
// text is flowed into a box (`para`) or into columns of a given height (`columns`).
//
//   namespace tpb = foundry::text_prettyprint_boxes;
//   tpb::Box b = tpb::appendSpaced(tpb::text(U"ab"), tpb::text(U"cd"));   // 1 row, 5 cols
//   tpb::render(b);                                                       // U"ab cd\n"
//   tpb::render(tpb::para(tpb::center1, 10, U"aaaa bbbbb cc"));
//       // U"aaaa bbbbb\n    cc    \n"
//
// Operators are words: `<>` is `append`, `<+>` `appendSpaced`, `//` `above`, `/+/`
// `aboveSpaced`; `char` is `char_`. A string literal becomes a box through the explicit
// constructor `Box(U"...")` (`text` of it). Sizes are whatever the builder gave, also zero or
// negative, and sums of sizes wrap around as unsigned 64-bit numbers do; rendering pads or cuts
// the content to the sizes. Building, rendering, display and release of boxes nested to any depth
// take constant stack. `renderBox` gives the lines on demand, each computed when reached.
//
// Thread-safety: boxes are immutable and share their parts; any thread may use them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ranges>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/list.hpp>
#include <platform/core/show.hpp>

namespace foundry {
namespace text_prettyprint_boxes {

enum class Alignment { AlignFirst, AlignCenter1, AlignCenter2, AlignLast };
using enum Alignment;

inline constexpr Alignment top = AlignFirst;
inline constexpr Alignment left = AlignFirst;
inline constexpr Alignment bottom = AlignLast;
inline constexpr Alignment right = AlignLast;
inline constexpr Alignment center1 = AlignCenter1;
inline constexpr Alignment center2 = AlignCenter2;

class Box;

// What fills a box: nothing (`Blank`), one line of text (`Text`), boxes side by side (`Row`) or
// one above another (`Col`), or one box placed by two alignments, horizontal then vertical
// (`SubBox`). Copies share the payload.
class Content {
 public:
  enum class Kind { Blank, Text, Row, Col, SubBox };

  Content() = default;  // Blank
  Content(const Content&) = default;
  Content(Content&&) noexcept = default;
  Content& operator=(const Content&) = default;
  Content& operator=(Content&&) noexcept = default;
  ~Content();  // releases nested parts in a loop

  [[nodiscard]] static Content Blank() { return Content(); }
  [[nodiscard]] static Content Text(platform::String s);
  [[nodiscard]] static Content Row(std::vector<Box> bs);
  [[nodiscard]] static Content Col(std::vector<Box> bs);
  [[nodiscard]] static Content SubBox(Alignment h, Alignment v, Box b);

  [[nodiscard]] Kind kind() const noexcept;
  // The payloads: the text of a `Text`, the boxes of a `Row` or `Col` (the inner box of a
  // `SubBox` is `boxes()[0]`), the alignments of a `SubBox`. Empty for other kinds.
  [[nodiscard]] const platform::String& text() const noexcept;
  [[nodiscard]] const std::vector<Box>& boxes() const noexcept;
  [[nodiscard]] Alignment horizontal() const noexcept;
  [[nodiscard]] Alignment vertical() const noexcept;
  // For a `Col`: the first line of each part, counting parts of no rows as none.
  [[nodiscard]] const std::vector<platform::Int>& offsets() const noexcept;

  struct Node;

 private:
  explicit Content(std::shared_ptr<Node> n) : n_(std::move(n)) {}
  std::shared_ptr<Node> n_;  // null for Blank
};

// A rectangle of `rows` lines of `cols` characters and what fills it.
class Box {
 public:
  Box() = default;  // `nullBox`
  Box(platform::Int r, platform::Int c, Content ct) : rows(r), cols(c), content(std::move(ct)) {}
  // `text` of a literal.
  explicit Box(std::u32string_view literal);

  platform::Int rows = 0;
  platform::Int cols = 0;
  Content content;
};

[[nodiscard]] inline Content Blank() { return Content::Blank(); }
[[nodiscard]] inline Content Text(platform::String s) { return Content::Text(std::move(s)); }
[[nodiscard]] inline Content Row(std::vector<Box> bs) { return Content::Row(std::move(bs)); }
[[nodiscard]] inline Content Col(std::vector<Box> bs) { return Content::Col(std::move(bs)); }
[[nodiscard]] inline Content SubBox(Alignment h, Alignment v, Box b) {
  return Content::SubBox(h, v, std::move(b));
}
[[nodiscard]] inline platform::Int rows(const Box& b) noexcept { return b.rows; }
[[nodiscard]] inline platform::Int cols(const Box& b) noexcept { return b.cols; }
[[nodiscard]] inline const Content& content(const Box& b) noexcept { return b.content; }

// ---- Single boxes ------------------------------------------------------------------------------

// 0 rows, 0 cols, Blank. Defined in the library, not in this header: a `Box` is not built at
// compile time, and an inline object that needs start-up code is not safe in a program built by
// another compiler than the library.
extern const Box nullBox;
[[nodiscard]] Box emptyBox(platform::Int r, platform::Int c);
// 1 row, 1 col: the character.
[[nodiscard]] Box char_(platform::Char c);
// 1 row, as many cols as characters; a line feed is one character like any other.
[[nodiscard]] Box text(platform::String s);

// ---- Combining ---------------------------------------------------------------------------------

// Side by side: cols the sum of the boxes' cols, rows their greatest rows (at least 0); each box
// is placed by `alignVert a rows`. Any input range of boxes.
[[nodiscard]] Box hcat(Alignment a, std::vector<Box> bs);
// One above another: rows the sum, cols the greatest (at least 0); each placed by `alignHoriz`.
[[nodiscard]] Box vcat(Alignment a, std::vector<Box> bs);
template <std::ranges::input_range R>
  requires(!std::same_as<std::remove_cvref_t<R>, std::vector<Box>>)
[[nodiscard]] Box hcat(Alignment a, R&& bs) {
  return hcat(a, platform::collect<std::vector<Box>>(std::forward<R>(bs)));
}
template <std::ranges::input_range R>
  requires(!std::same_as<std::remove_cvref_t<R>, std::vector<Box>>)
[[nodiscard]] Box vcat(Alignment a, R&& bs) {
  return vcat(a, platform::collect<std::vector<Box>>(std::forward<R>(bs)));
}

// `<>`: hcat top [l, r]; `<+>`: with a blank column between; `//`: vcat left [t, b]; `/+/`: with
// a blank row between.
[[nodiscard]] Box append(const Box& l, const Box& r);
[[nodiscard]] Box appendSpaced(const Box& l, const Box& r);
[[nodiscard]] Box above(const Box& t, const Box& b);
[[nodiscard]] Box aboveSpaced(const Box& t, const Box& b);

// hcat (vcat) a of the boxes with p between each adjacent pair.
[[nodiscard]] Box punctuateH(Alignment a, const Box& p, std::vector<Box> bs);
[[nodiscard]] Box punctuateV(Alignment a, const Box& p, std::vector<Box> bs);
template <std::ranges::input_range R>
  requires(!std::same_as<std::remove_cvref_t<R>, std::vector<Box>>)
[[nodiscard]] Box punctuateH(Alignment a, const Box& p, R&& bs) {
  return punctuateH(a, p, platform::collect<std::vector<Box>>(std::forward<R>(bs)));
}
template <std::ranges::input_range R>
  requires(!std::same_as<std::remove_cvref_t<R>, std::vector<Box>>)
[[nodiscard]] Box punctuateV(Alignment a, const Box& p, R&& bs) {
  return punctuateV(a, p, platform::collect<std::vector<Box>>(std::forward<R>(bs)));
}
// punctuateH a (emptyBox 0 n); punctuateV a (emptyBox n 0).
template <std::ranges::input_range R>
[[nodiscard]] Box hsep(platform::Int n, Alignment a, R&& bs) {
  return punctuateH(a, emptyBox(0, n), std::forward<R>(bs));
}
template <std::ranges::input_range R>
[[nodiscard]] Box vsep(platform::Int n, Alignment a, R&& bs) {
  return punctuateV(a, emptyBox(n, 0), std::forward<R>(bs));
}

// ---- Placing -------------------------------------------------------------------------------------

// r rows, c cols, SubBox ah av b.
[[nodiscard]] Box align(Alignment ah, Alignment av, platform::Int r, platform::Int c, const Box& b);
[[nodiscard]] Box alignHoriz(Alignment a, platform::Int c, const Box& b);
[[nodiscard]] Box alignVert(Alignment a, platform::Int r, const Box& b);
// n blank rows below (moveUp), above (moveDown), columns to the right (moveLeft) or to the left
// (moveRight) of b; a negative n cuts b.
[[nodiscard]] Box moveUp(platform::Int n, const Box& b);
[[nodiscard]] Box moveDown(platform::Int n, const Box& b);
[[nodiscard]] Box moveLeft(platform::Int n, const Box& b);
[[nodiscard]] Box moveRight(platform::Int n, const Box& b);

// ---- Rendering ---------------------------------------------------------------------------------

// Line i (0 <= i < rows) of the box: exactly max(cols, 0) characters.
[[nodiscard]] platform::String renderLine(const Box& b, platform::Int i);
// The max(rows, 0) lines of the box, each computed when reached.
[[nodiscard]] inline auto renderBox(Box b) {
  return platform::unfold<platform::String>(
      [b = std::move(b), i = platform::Int{0}]() mutable -> std::optional<platform::String> {
        if (i >= b.rows) return std::nullopt;
        return renderLine(b, i++);
      });
}
// Every line followed by a line feed.
[[nodiscard]] platform::String render(const Box& b);
// Writes `render b` to standard output. Failure: the platform's I/O error.
void printBox(const Box& b);

// The parts of n before and after the alignment point: AlignFirst 0 and n, AlignCenter1
// (n + 1) div 2 and n div 2, AlignCenter2 n div 2 and (n + 1) div 2, AlignLast n and 0 (div
// rounds towards minus infinity).
[[nodiscard]] platform::Int shareBefore(Alignment a, platform::Int n) noexcept;
[[nodiscard]] platform::Int shareAfter(Alignment a, platform::Int n) noexcept;
// The first n elements of xs, padded with p to n; nothing for n <= 0.
template <class C>
[[nodiscard]] C padTake(const typename C::value_type& p, platform::Int n, const C& xs) {
  if (n <= 0) return C();
  auto k = static_cast<std::size_t>(n);
  C out(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(std::min(k, xs.size())));
  out.resize(k, p);
  return out;
}
// xs placed in n slots by a: the split point of xs (its shareBefore) set on that of the slots,
// padding with p or cutting at the far ends.
template <class C>
[[nodiscard]] C alignTake(Alignment a, const typename C::value_type& p, platform::Int n,
                          const C& xs) {
  if (n <= 0) return C();
  auto len = static_cast<platform::Int>(xs.size());
  platform::Int k = shareBefore(a, len), before = shareBefore(a, n);
  C out;
  out.reserve(static_cast<std::size_t>(n));
  for (platform::Int i = 0; i < n; ++i) {
    platform::Int j = i - before + k;
    out.push_back(j >= 0 && j < len ? xs[static_cast<std::size_t>(j)] : p);
  }
  return out;
}

// ---- Paragraphs --------------------------------------------------------------------------------

struct Word {
  platform::Int wLen = 0;
  platform::String getWord;
};
// A line's words, in the order they were added, and its length (the words and one blank between
// each two).
struct Line {
  platform::Int lLen = 0;
  std::vector<Word> getWords;
};
// The closed lines, in the order they were closed, and the open last line.
struct ParaContent {
  std::vector<Line> fullLines;
  Line lastLine;
};
[[nodiscard]] inline ParaContent Block(std::vector<Line> fullLines, Line lastLine) {
  return ParaContent{std::move(fullLines), std::move(lastLine)};
}
struct Para {
  platform::Int paraWidth = 0;
  ParaContent paraContent;
};

// The words of t (runs of characters that are not Unicode white space) flowed into lines of at
// most w characters (a longer word alone on its line is cut to w).
[[nodiscard]] std::vector<platform::String> flow(platform::Int w, std::u32string_view t);
// One box of the flowed lines, as wide as the longest, each placed by a.
[[nodiscard]] Box para(Alignment a, platform::Int w, std::u32string_view t);
// The flowed lines h at a time, one box of h rows per group; none for text without a word.
// Failure: ErrorCall "columns: height must be positive" for h < 1 when t has a word.
[[nodiscard]] std::vector<Box> columns(Alignment a, platform::Int w, platform::Int h,
                                       std::u32string_view t);

}  // namespace text_prettyprint_boxes

namespace platform {

// "Box {rows = 1, cols = 2, content = Blank}", in parentheses at precedence 11 and above.
template <>
struct Show<text_prettyprint_boxes::Box> {
  static void showsPrec(int d, const text_prettyprint_boxes::Box& b, platform::String& out);
};
// "Blank", "Text \"ab\"", "Row [...]", "Col [...]", "SubBox AlignFirst AlignLast (Box {...})";
// all but "Blank" in parentheses at precedence 11 and above.
template <>
struct Show<text_prettyprint_boxes::Content> {
  static void showsPrec(int d, const text_prettyprint_boxes::Content& c, platform::String& out);
};
// The constructor's name at every precedence.
template <>
struct Show<text_prettyprint_boxes::Alignment> {
  static void showsPrec(int d, text_prettyprint_boxes::Alignment a, platform::String& out);
};

}  // namespace platform

// "AlignFirst", "AlignCenter1", "AlignCenter2", "AlignLast" as identifiers, in any number of
// parentheses; nothing else. (Declared here without platform/core/read.hpp; include it to parse.)
namespace platform {
template <class T>
struct Read;
template <class A>
class ReadPrec;
}  // namespace platform
template <>
struct platform::Read<text_prettyprint_boxes::Alignment> {
  static ReadPrec<text_prettyprint_boxes::Alignment> readPrec();
};
}  // namespace foundry
