/*
 * Builds trees of boxes, renders them line by line, flows text into them and displays them. The
 * combining functions first work out the total size, then wrap each part in a SubBox of the common
 * height or width; no text is cut or padded until renderLine walks the tree for one line. Nodes
 * are shared between copies and are not changed once built, so combining boxes copies references
 * instead of contents. Release, rendering and display each keep their own stack in a vector, so
 * nesting depth does not use up the call stack. Paragraphs are flowed to strings first and then go
 * through the same combining functions.
 */
#include "Text/PrettyPrint/Boxes.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include <platform/core/chars.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/read.hpp>
#include <platform/system/handle.hpp>

#include "Data/List/Split.hpp"

namespace foundry {
namespace text_prettyprint_boxes {

using platform::Char;
using platform::Int;
using platform::String;

// One struct serves every kind, and kind tells which fields count: text for Text, boxes for Row,
// Col and SubBox (exactly one there), offsets for Col, h and v for SubBox. The rest keep their
// defaults. Blank has no node at all.
struct Content::Node {
  Kind kind = Kind::Blank;
  String text;
  std::vector<Box> boxes;
  std::vector<Int> offsets;
  Alignment h = AlignFirst, v = AlignFirst;
};

namespace {

// Sizes wrap around as unsigned 64-bit numbers do.
Int plus(Int a, Int b) noexcept {
  // The sum is taken on unsigned values because overflow of signed numbers is undefined in C++;
  // the largest Int plus 1 gives the smallest.
  return static_cast<Int>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
Int minus(Int a, Int b) noexcept {
  return static_cast<Int>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
// n div 2 and (n + 1) div 2, rounding towards minus infinity, exact for every n.
Int half(Int n) noexcept { return n >> 1; }
// Adding the low bit after the shift avoids n + 1, which would overflow at the largest Int. For 5
// this is 2 + 1 = 3; for -3 it is -2 + 1 = -1.
Int halfUp(Int n) noexcept { return (n >> 1) + (n & 1); }

// The accessors return references, so a Blank, which has no node, needs lasting empty objects to
// refer to.
const String emptyString;
const std::vector<Box> noBoxes;
const std::vector<Int> noOffsets;

}  // namespace

const Box nullBox{};

Content::~Content() {
  // Nothing to do for a Blank or moved-from content. With other owners the node lives on, and
  // dropping this one reference is enough.
  if (!n_ || n_.use_count() != 1) return;
  // The last owner: take the parts' payloads out before the node goes, so that nesting of any
  // depth is released in this loop.
  std::vector<std::shared_ptr<Node>> pending;
  pending.push_back(std::move(n_));
  while (!pending.empty()) {
    std::shared_ptr<Node> n = std::move(pending.back());
    pending.pop_back();
    // Another owner still holds this node, so its parts must stay in place; only the reference
    // taken here is dropped.
    if (n.use_count() != 1) continue;
    // Moving the children's pointers out leaves them null, so when n is destroyed at the end of
    // this pass the destructors of its boxes return at once instead of recursing.
    for (Box& b : n->boxes)
      if (b.content.n_) pending.push_back(std::move(b.content.n_));
  }
}

Content Content::Text(String s) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::Text;
  n->text = std::move(s);
  return Content(std::move(n));
}
Content Content::Row(std::vector<Box> bs) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::Row;
  n->boxes = std::move(bs);
  return Content(std::move(n));
}
// Records where each part starts so that rendering can find a line by binary search. Parts of 2, 0
// and 3 rows get the offsets 0, 2, 2.
Content Content::Col(std::vector<Box> bs) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::Col;
  n->offsets.reserve(bs.size());
  Int line = 0;
  for (const Box& b : bs) {
    n->offsets.push_back(line);
    // Negative rows count as none here, which keeps the offsets ascending, as the search needs, as
    // long as the sum does not wrap around.
    line = plus(line, std::max<Int>(b.rows, 0));
  }
  n->boxes = std::move(bs);
  return Content(std::move(n));
}
Content Content::SubBox(Alignment h, Alignment v, Box b) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::SubBox;
  n->h = h;
  n->v = v;
  n->boxes.push_back(std::move(b));
  return Content(std::move(n));
}

// The accessors may be called on any kind: without a node they fall back to Blank, the empty
// objects or AlignFirst.
Content::Kind Content::kind() const noexcept { return n_ ? n_->kind : Kind::Blank; }
const String& Content::text() const noexcept { return n_ ? n_->text : emptyString; }
const std::vector<Box>& Content::boxes() const noexcept { return n_ ? n_->boxes : noBoxes; }
Alignment Content::horizontal() const noexcept { return n_ ? n_->h : AlignFirst; }
Alignment Content::vertical() const noexcept { return n_ ? n_->v : AlignFirst; }
const std::vector<Int>& Content::offsets() const noexcept { return n_ ? n_->offsets : noOffsets; }

Box::Box(std::u32string_view literal) : Box(text(String(literal))) {}

Box emptyBox(Int r, Int c) { return Box(r, c, Blank()); }
Box char_(Char c) { return Box(1, 1, Text(String(1, c))); }
Box text(String s) {
  // The length is taken before s is moved into the content.
  auto n = static_cast<Int>(s.size());
  return Box(1, n, Text(std::move(s)));
}

Box hcat(Alignment a, std::vector<Box> bs) {
  Int w = 0, h = 0;
  for (const Box& b : bs) {
    w = plus(w, b.cols);
    h = std::max(h, b.rows);
  }
  for (Box& b : bs) b = alignVert(a, h, b);
  return Box(h, w, Row(std::move(bs)));
}
// The mirror of hcat. Negative rows lower the total height, although Col gives such a part no
// lines; starting w at 0 keeps the width from going negative.
Box vcat(Alignment a, std::vector<Box> bs) {
  Int w = 0, h = 0;
  for (const Box& b : bs) {
    h = plus(h, b.rows);
    w = std::max(w, b.cols);
  }
  for (Box& b : bs) b = alignHoriz(a, w, b);
  return Box(h, w, Col(std::move(bs)));
}

Box append(const Box& l, const Box& r) { return hcat(top, std::vector<Box>{l, r}); }
Box appendSpaced(const Box& l, const Box& r) {
  // The spacer has a column but no rows, so it widens the result by 1 without making it higher:
  // boxes of 2 and 2 columns give 5.
  return hcat(top, std::vector<Box>{l, emptyBox(0, 1), r});
}
Box above(const Box& t, const Box& b) { return vcat(left, std::vector<Box>{t, b}); }
Box aboveSpaced(const Box& t, const Box& b) {
  return vcat(left, std::vector<Box>{t, emptyBox(1, 0), b});
}

namespace {
std::vector<Box> interleave(const Box& p, std::vector<Box> bs) {
  // With one box there is no gap to fill. With none, 2 * size - 1 below would wrap around to a
  // huge reservation.
  if (bs.size() < 2) return bs;
  std::vector<Box> out;
  out.reserve(2 * bs.size() - 1);
  for (std::size_t i = 0; i < bs.size(); ++i) {
    if (i > 0) out.push_back(p);
    out.push_back(std::move(bs[i]));
  }
  return out;
}
}  // namespace

Box punctuateH(Alignment a, const Box& p, std::vector<Box> bs) {
  return hcat(a, interleave(p, std::move(bs)));
}
Box punctuateV(Alignment a, const Box& p, std::vector<Box> bs) {
  return vcat(a, interleave(p, std::move(bs)));
}

// The outer size is independent of that of b. Nothing is compared here; rendering pads when r or c
// is larger and cuts when it is smaller.
Box align(Alignment ah, Alignment av, Int r, Int c, const Box& b) {
  return Box(r, c, SubBox(ah, av, b));
}
Box alignHoriz(Alignment a, Int c, const Box& b) { return align(a, AlignFirst, b.rows, c, b); }
Box alignVert(Alignment a, Int r, const Box& b) { return align(AlignFirst, a, r, b.cols, b); }
Box moveUp(Int n, const Box& b) { return alignVert(top, plus(b.rows, n), b); }
Box moveDown(Int n, const Box& b) { return alignVert(bottom, plus(b.rows, n), b); }
Box moveLeft(Int n, const Box& b) { return alignHoriz(left, plus(b.cols, n), b); }
Box moveRight(Int n, const Box& b) { return alignHoriz(right, plus(b.cols, n), b); }

// Gives the split point used to place a part: the part's own split point is laid on that of the
// space. For n = 5 the four alignments give 0, 3, 2 and 5.
Int shareBefore(Alignment a, Int n) noexcept {
  switch (a) {
    case AlignFirst:
      return 0;
    case AlignCenter1:
      return halfUp(n);
    case AlignCenter2:
      return half(n);
    case AlignLast:
      return n;
  }
  return 0;
}
// The two centre cases use the opposite rounding to shareBefore, so both shares add up to n; for 5
// that is 3 + 2 or 2 + 3.
Int shareAfter(Alignment a, Int n) noexcept {
  switch (a) {
    case AlignFirst:
      return n;
    case AlignCenter1:
      return half(n);
    case AlignCenter2:
      return halfUp(n);
    case AlignLast:
      return 0;
  }
  return 0;
}

// ---- Rendering ---------------------------------------------------------------------------------

namespace {

// The work of one line, on an explicit stack: a part's line appended to the output (`render`),
// or the text appended since `mark` fitted to `cols` characters (`fit`: kept from its start, or
// placed by an alignment).
struct Task {
  enum class Op { Render, Fit, Align } op;
  // Points into the tree being rendered, which the caller's box keeps alive and unchanged during
  // renderLine.
  const Box* box;    // Render: the box whose content fills the line
  Int rows, cols;    // Render: the sizes the content is rendered at; Fit, Align: the width
  Int line;          // Render: which line
  std::size_t mark;  // Fit, Align: where the part's text starts
  Alignment a;       // Align
};

void blanks(Int n, String& out) {
  // The check matters because a negative n converted to an unsigned size would ask for an enormous
  // string.
  if (n > 0) out.append(static_cast<std::size_t>(n), U' ');
}

}  // namespace

// Each Render task ends up adding exactly max(cols, 0) characters, directly or through the tasks
// it pushes. That lets parts simply be appended one after another. The stack is last in, first
// out, so what must happen later is pushed earlier.
String renderLine(const Box& top, Int line) {
  String out;
  std::vector<Task> stack;
  stack.push_back(Task{Task::Op::Render, &top, top.rows, top.cols, line, 0, AlignFirst});
  while (!stack.empty()) {
    // Copied before the pop, since the pushes below may reuse or reallocate the stack's memory.
    Task t = stack.back();
    stack.pop_back();
    if (t.op != Task::Op::Render) {
      auto have = static_cast<Int>(out.size() - t.mark);
      // When the split points of text and space coincide, the text does not shift and no copy is
      // needed. AlignCenter1 with 3 characters in 4 columns has 2 for both, so one blank at the
      // end is enough.
      if (t.op == Task::Op::Fit || shareBefore(t.a, have) == shareBefore(t.a, t.cols)) {
        // Kept from its start: cut or pad at the end, in place.
        out.resize(t.mark + static_cast<std::size_t>(std::max<Int>(t.cols, 0)), U' ');
      } else {
        // The text has to move: with AlignLast, 2 characters in 5 columns need 3 blanks before
        // them. The part is copied out and removed first, then appended again in its place.
        String part = out.substr(t.mark);
        out.resize(t.mark);
        out += alignTake(t.a, U' ', t.cols, part);
      }
      continue;
    }
    // A line outside the content still fills its width with blanks, so whatever stands to the
    // right keeps its column.
    if (t.cols <= 0 || t.line < 0 || t.line >= t.rows) {
      blanks(t.cols, out);
      continue;
    }
    const Content& c = t.box->content;
    switch (c.kind()) {
      case Content::Kind::Blank:
        blanks(t.cols, out);
        break;
      case Content::Kind::Text:
        if (t.line == 0) {
          out += padTake(U' ', t.cols, c.text());
        } else {
          blanks(t.cols, out);
        }
        break;
      case Content::Kind::Row: {
        // Each part at the row's height, joined, then cut or padded to the width.
        stack.push_back(Task{Task::Op::Fit, nullptr, 0, t.cols, 0, out.size(), AlignFirst});
        const std::vector<Box>& parts = c.boxes();
        // Pushed from last to first so that the first part is rendered first. The Fit task beneath
        // them runs when all are done: parts of 2 and 3 columns in a row of 4 give 5 characters,
        // cut to 4.
        for (std::size_t i = parts.size(); i-- > 0;)
          stack.push_back(
              Task{Task::Op::Render, &parts[i], t.rows, parts[i].cols, t.line, 0, AlignFirst});
        break;
      }
      case Content::Kind::Col: {
        // The part holding the line, at the column's width; below the parts, blanks.
        const std::vector<Int>& off = c.offsets();
        auto it = std::upper_bound(off.begin(), off.end(), t.line);
        std::size_t k = static_cast<std::size_t>(it - off.begin());
        bool found = false;
        // Parts of no rows share their offset with the next part, which upper_bound passes to.
        if (k > 0) {
          const Box& part = c.boxes()[k - 1];
          Int first = off[k - 1];
          // False when the column is rendered at more rows than its parts fill; the line then
          // stays blank.
          if (t.line < plus(first, std::max<Int>(part.rows, 0))) {
            stack.push_back(Task{Task::Op::Render, &part, part.rows, t.cols, minus(t.line, first),
                                 0, AlignFirst});
            found = true;
          }
        }
        if (!found) blanks(t.cols, out);
        break;
      }
      case Content::Kind::SubBox: {
        const Box& inner = c.boxes()[0];
        Int len = std::max<Int>(inner.rows, 0);
        Int j =
            plus(minus(t.line, shareBefore(c.vertical(), t.rows)), shareBefore(c.vertical(), len));
        if (j < 0 || j >= len) {
          blanks(t.cols, out);
          break;
        }
        // Pushed below the Render task, so it runs once the inner line has been added at the inner
        // width, and then places that text in the outer width from the position marked here.
        stack.push_back(Task{Task::Op::Align, nullptr, 0, t.cols, 0, out.size(), c.horizontal()});
        stack.push_back(Task{Task::Op::Render, &inner, inner.rows, inner.cols, j, 0, AlignFirst});
        break;
      }
    }
  }
  return out;
}

// Every line is a separate walk from the root. The last line is also followed by a line feed, and
// a box of zero or negative rows gives an empty string.
String render(const Box& b) {
  String out;
  for (Int i = 0; i < b.rows; ++i) {
    out += renderLine(b, i);
    out += U'\n';
  }
  return out;
}

void printBox(const Box& b) {
  std::string bytes = platform::utf8(render(b));
  // The count is in bytes of the UTF-8 text, which can exceed the number of characters.
  platform::hPutBuf(platform::stdout_(), bytes.data(), static_cast<Int>(bytes.size()));
}

// ---- Paragraphs --------------------------------------------------------------------------------

std::vector<String> flow(Int w, std::u32string_view t) {
  Para p{w, ParaContent{}};
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && platform::isSpace(t[i])) ++i;
    std::size_t start = i;
    while (i < t.size() && !platform::isSpace(t[i])) ++i;
    // No word was found, so only white space was left at the end of the text.
    if (i == start) break;
    Word word{static_cast<Int>(i - start), String(t.substr(start, i - start))};
    Line& last = p.paraContent.lastLine;
    // Words have at least one character, so a length of 0 means an empty line. Its first word is
    // taken even when longer than w; otherwise it would find no line at all.
    if (last.lLen == 0) {
      last.lLen = word.wLen;
      last.getWords.push_back(std::move(word));
    } else if (plus(plus(last.lLen, 1), word.wLen) <= w) {
      // The 1 is the blank before the word. With w = 10, "aaaa bbbbb cc" reaches 4, then 4 + 1 + 5
      // = 10, which still fits; "cc" would need 13 and opens a new line.
      last.lLen = plus(last.lLen, plus(word.wLen, 1));
      last.getWords.push_back(std::move(word));
    } else {
      p.paraContent.fullLines.push_back(std::move(last));
      // last still refers to the paragraph's open line. Its old value was just moved away, so it
      // is given a fresh one before the word is added.
      last = Line{word.wLen, {}};
      last.getWords.push_back(std::move(word));
    }
  }
  std::vector<String> out;
  auto emit = [&](const Line& l) {
    String s;
    for (const Word& wd : l.getWords) {
      // Words are joined by a single blank, whatever white space separated them in the text.
      if (!s.empty()) s += U' ';
      s += wd.getWord;
    }
    // The width is at most the text's own length, so this does not pad; it only cuts a word longer
    // than w. With w of 0 or less each line becomes empty.
    out.push_back(padTake(U' ', std::min<Int>(w, static_cast<Int>(s.size())), s));
  };
  for (const Line& l : p.paraContent.fullLines) emit(l);
  if (!p.paraContent.lastLine.getWords.empty()) emit(p.paraContent.lastLine);
  return out;
}

namespace {
// vcat makes the lines equally wide, then the SubBox sets them at the top left of a box of the
// given rows, so missing lines at the bottom come out blank.
Box linesBox(Alignment a, Int rows, const std::vector<String>& ls) {
  std::vector<Box> bs;
  bs.reserve(ls.size());
  for (const String& l : ls) bs.push_back(text(l));
  Box v = vcat(a, std::move(bs));
  // Read before v is moved into the SubBox below.
  Int c = v.cols;
  return Box(rows, c, SubBox(AlignFirst, AlignFirst, std::move(v)));
}
}  // namespace

Box para(Alignment a, Int w, std::u32string_view t) {
  std::vector<String> ls = flow(w, t);
  return linesBox(a, static_cast<Int>(ls.size()), ls);
}

std::vector<Box> columns(Alignment a, Int w, Int h, std::u32string_view t) {
  std::vector<String> ls = flow(w, t);
  // Comes before the height check on purpose of order: text without a word gives no columns even
  // when h is not positive.
  if (ls.empty()) return {};
  if (h < 1) platform::error(U"columns: height must be positive");
  std::vector<Box> out;
  // Each column is as wide as its own longest line. The last group may be shorter than h, but its
  // box still has h rows: 5 lines with h = 2 give three boxes of 2 rows.
  for (auto group : data_list_split::chunksOf(h, ls))
    out.push_back(linesBox(a, h, std::vector<String>(group.begin(), group.end())));
  return out;
}

}  // namespace text_prettyprint_boxes

// ---- Display and parse -------------------------------------------------------------------------

namespace platform {

namespace tpb = text_prettyprint_boxes;

namespace {

// Display on an explicit stack: a literal piece, a box or a content at a precedence.
struct ShowTask {
  enum class Op { Piece, Box, Content } op;
  const char32_t* piece;
  const tpb::Box* box;
  const tpb::Content* content;
  int d;
};

// Shared by the display of alignments and of SubBox. Read below accepts these same four names, so
// a change to one has to be made in both for shown text to be read back.
const char32_t* alignmentName(tpb::Alignment a) {
  switch (a) {
    case tpb::AlignFirst:
      return U"AlignFirst";
    case tpb::AlignCenter1:
      return U"AlignCenter1";
    case tpb::AlignCenter2:
      return U"AlignCenter2";
    case tpb::AlignLast:
      return U"AlignLast";
  }
  return U"";
}

// Writes the opening text at once and pushes the closing text before the parts it encloses, so
// that it comes out after them.
void showAll(ShowTask first, String& out) {
  std::vector<ShowTask> stack{first};
  auto piece = [](const char32_t* s) {
    return ShowTask{ShowTask::Op::Piece, s, nullptr, nullptr, 0};
  };
  while (!stack.empty()) {
    ShowTask t = stack.back();
    stack.pop_back();
    switch (t.op) {
      case ShowTask::Op::Piece:
        out += t.piece;
        break;
      case ShowTask::Op::Box: {
        bool paren = t.d >= 11;
        if (paren) out += U'(';
        out += U"Box {rows = ";
        showDecimal(t.box->rows, out);
        out += U", cols = ";
        showDecimal(t.box->cols, out);
        out += U", content = ";
        stack.push_back(piece(paren ? U"})" : U"}"));
        stack.push_back(ShowTask{ShowTask::Op::Content, nullptr, nullptr, &t.box->content, 0});
        break;
      }
      case ShowTask::Op::Content: {
        const tpb::Content& c = *t.content;
        // Handled before the parentheses because Blank, having no arguments, is written bare at
        // every precedence.
        if (c.kind() == tpb::Content::Kind::Blank) {
          out += U"Blank";
          break;
        }
        bool paren = t.d >= 11;
        if (paren) out += U'(';
        if (paren) stack.push_back(piece(U")"));
        switch (c.kind()) {
          case tpb::Content::Kind::Text:
            out += U"Text ";
            showStringLiteral(c.text(), out);
            break;
          case tpb::Content::Kind::Row:
          case tpb::Content::Kind::Col: {
            out += c.kind() == tpb::Content::Kind::Row ? U"Row [" : U"Col [";
            stack.push_back(piece(U"]"));
            const std::vector<tpb::Box>& bs = c.boxes();
            // Pushed in reverse, each comma on top of the box it precedes. For two boxes the stack
            // gives the first box, the comma, the second box, then the bracket.
            for (std::size_t i = bs.size(); i-- > 0;) {
              stack.push_back(ShowTask{ShowTask::Op::Box, nullptr, &bs[i], nullptr, 0});
              if (i > 0) stack.push_back(piece(U","));
            }
            break;
          }
          case tpb::Content::Kind::SubBox:
            out += U"SubBox ";
            out += alignmentName(c.horizontal());
            out += U' ';
            out += alignmentName(c.vertical());
            out += U' ';
            // Precedence 11 is that of a constructor's argument, so the inner box gets its
            // parentheses.
            stack.push_back(ShowTask{ShowTask::Op::Box, nullptr, &c.boxes()[0], nullptr, 11});
            break;
          case tpb::Content::Kind::Blank:
            break;
        }
        break;
      }
    }
  }
}

}  // namespace

void Show<tpb::Box>::showsPrec(int d, const tpb::Box& b, String& out) {
  showAll(ShowTask{ShowTask::Op::Box, nullptr, &b, nullptr, d}, out);
}
void Show<tpb::Content>::showsPrec(int d, const tpb::Content& c, String& out) {
  showAll(ShowTask{ShowTask::Op::Content, nullptr, nullptr, &c, d}, out);
}
void Show<tpb::Alignment>::showsPrec(int, tpb::Alignment a, String& out) {
  out += alignmentName(a);
}

ReadPrec<tpb::Alignment> Read<tpb::Alignment>::readPrec() {
  return parens(
      choice(readConstructor<tpb::Alignment>(U"AlignFirst", [] { return tpb::AlignFirst; }),
             readConstructor<tpb::Alignment>(U"AlignCenter1", [] { return tpb::AlignCenter1; }),
             readConstructor<tpb::Alignment>(U"AlignCenter2", [] { return tpb::AlignCenter2; }),
             readConstructor<tpb::Alignment>(U"AlignLast", [] { return tpb::AlignLast; })));
}

}  // namespace platform
}  // namespace foundry
