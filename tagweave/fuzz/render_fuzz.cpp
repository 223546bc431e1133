// A markup tree made from the fuzz bytes (every node and payload form, lazy inputs in chunks the
// bytes choose) through the four renderers: none crashes; without byte strings and surrogates
// the UTF-8 and Text outputs are the UTF-8 of the String output; and no "</" is written but the
// closing tags' own, since raw '<' in the tree occurs only in script content.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <platform/core/show.hpp>
#include <platform/text/lazytext.hpp>

#include "Text/Tagweave/Internal.hpp"
#include "Text/Tagweave/Renderer/Pretty.hpp"
#include "Text/Tagweave/Renderer/String.hpp"
#include "Text/Tagweave/Renderer/Text.hpp"
#include "Text/Tagweave/Renderer/Utf8.hpp"

// Aborting makes the fuzzer keep the failing input, and unlike assert this stays active under
// NDEBUG. The do/while form lets the macro stand as the single statement of an if, as the exotic()
// checks below use it.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace foundry {
namespace {

namespace ti = text_tagweave_internal;
using M = ti::MarkupM<platform::Unit>;
using C = ti::ChoiceString;
using platform::String;

// Characters written escaped may be anything; raw ones (pre-escaped, literals, bytes outside
// script content) hold no '<'; script content holds '<' and '/' often. A custom name follows a
// '<', so it starts with a letter.
constexpr std::u32string_view kEscaped = U"<>&\"'a/ \u00e9\u20ac\U0001F600";
constexpr std::u32string_view kRaw = U">&\"'a/ \u00e9";
// Two of the six characters are '<' and two are '/', so bytes 0 and 2 already give "</", and about
// one neighbouring pair in nine does.
constexpr std::u32string_view kScript = U"<</a/ ";

// Turns the input into a tree by reading it once from front to back. Each draw moves the shared
// cursor, so parts are first put in named locals: the evaluation order of function arguments is
// unspecified, and drawing inside a call could give different trees from the same bytes under
// different compilers. The input must outlive the object, which keeps only pointers to it.
class Maker {
 public:
  // The low bit of the first byte settles for the whole tree whether byte strings and surrogates
  // may occur. Empty input reads as 0 and so is not exotic.
  Maker(const std::uint8_t* d, std::size_t n) : p_(d), end_(d + n) { exotic_ = byte() & 1; }

  [[nodiscard]] bool exotic() const { return exotic_; }
  // The number of "</" each rendering must contain, one for each parent node made.
  [[nodiscard]] int closes() const { return closes_; }

  // The modulus leaves the last case out of reach unless exotic: byte 27 gives 27 % 14 = 13, a
  // lazy byte string, but 27 % 13 = 1, a comment, otherwise. The node and depth limits end the
  // recursion with an Empty node.
  M tree(int depth) {
    if (++nodes_ > 400 || depth > 8) return M();
    switch (byte() % (exotic_ ? 14 : 13)) {
      case 0:
        return M::Content(payload(depth));
      case 1:
        return M::Comment(payload(depth));
      case 2: {
        // Counted even if the content is then cut to Empty, because the element still writes its
        // closing tag.
        ++closes_;
        M content = tree(depth + 1);
        return M::Parent(ti::StaticString(U"p"), ti::StaticString(U"<p"), ti::StaticString(U"</p>"),
                         content);
      }
      case 3: {
        ++closes_;
        C tag = name(depth);
        M content = tree(depth + 1);
        return M::CustomParent(tag, content);
      }
      case 4:
        return M::Leaf(ti::StaticString(U"br"), ti::StaticString(U"<br"), ti::StaticString(U" />"));
      case 5: {
        C tag = name(depth);
        return M::CustomLeaf(tag, byte() & 1);
      }
      case 6: {
        M a = tree(depth + 1);
        M b = tree(depth + 1);
        return M::Append(a, b);
      }
      case 7: {
        C v = payload(depth);
        M t = tree(depth + 1);
        return M::AddAttribute(ti::StaticString(U"a"), ti::StaticString(U" a=\""), v, t);
      }
      case 8: {
        C n = payload(depth);
        C v = payload(depth);
        M t = tree(depth + 1);
        return M::AddCustomAttribute(n, v, t);
      }
      case 9:
        return M();
      case 10:
        return ti::lazyText(lazy(kEscaped));
      case 11:
        return ti::external(tree(depth + 1));
      case 12:
        // Lazy comment text goes in as PreEscaped chunks, hence the alphabet without '<'.
        return ti::lazyTextComment(lazy(kRaw));
      default:
        return ti::unsafeLazyByteString(lazyBytes(kRaw));
    }
  }

 private:
  // Reading past the end gives 0, which picks case 0 everywhere and a length of 0, so a short
  // input soon finishes its tree.
  std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }

  String chars(std::u32string_view alphabet, bool surrogates) {
    String s;
    for (int n = byte() % 12; n > 0; --n) {
      std::uint8_t b = byte();
      if (surrogates && exotic_ && b == 0xFF) {
        // The largest value is 0xD800 + 255 * 8 = 0xDFF8, so the result is a surrogate for any
        // byte.
        s += static_cast<platform::Char>(0xD800 + byte() * 8);
      } else {
        s += alphabet[b % alphabet.size()];
      }
    }
    return s;
  }
  platform::Text text(std::u32string_view alphabet) {
    return platform::Text::pack(chars(alphabet, false));
  }
  platform::ByteString bytes(std::u32string_view alphabet) {
    // Any bytes but '<', or the UTF-8 of the alphabet.
    std::string out;
    if (byte() & 1) {
      for (int n = byte() % 12; n > 0; --n) {
        std::uint8_t b = byte();
        // Bytes above 0x7F stay as they are, so the result need not be valid UTF-8. Only '<' is
        // replaced, and only outside script content, to keep the count of "</" exact.
        out += static_cast<char>(b == '<' && alphabet != kScript ? 'x' : b);
      }
    } else {
      out = platform::utf8(chars(alphabet, false));
    }
    return platform::ByteString::fromString(out);
  }
  platform::LazyText lazy(std::u32string_view alphabet) {
    std::vector<platform::Text> chunks;
    for (int n = byte() % 4; n > 0; --n) chunks.push_back(text(alphabet));
    return platform::LazyText::fromChunks(chunks);
  }
  platform::LazyByteString lazyBytes(std::u32string_view alphabet) {
    std::vector<platform::ByteString> chunks;
    for (int n = byte() % 4; n > 0; --n) chunks.push_back(bytes(alphabet));
    return platform::LazyByteString::fromChunks(chunks);
  }

  C name(int depth) {
    // The leading letter matters when the payload is empty or starts with '/': "/a" gives "<t/a",
    // where without it the opening tag itself would read as "</".
    return C::AppendChoiceString(C::Static(ti::StaticString(U"t")), payload(depth));
  }

  // Shares the node count with tree() but may go to depth 12, so a payload on a node at the depth
  // limit of 8 can still nest.
  C payload(int depth) {
    if (++nodes_ > 400 || depth > 12) return C();
    switch (byte() % (exotic_ ? 9 : 8)) {
      case 0:
        return C::Static(ti::StaticString(chars(kRaw, false)));
      case 1:
        return C::String(chars(kEscaped, true));
      case 2:
        return C::Text(text(kEscaped));
      case 3:
        return C::PreEscaped(pre(depth + 1));
      case 4:
        return C::External(external(depth + 1));
      case 5: {
        C a = payload(depth + 1);
        C b = payload(depth + 1);
        return C::AppendChoiceString(a, b);
      }
      case 6:
        return C();
      case 7:
        return ti::lazyTextValue(lazy(kEscaped)).unAttributeValue();
      default:
        return C::ByteString(bytes(kRaw));
    }
  }
  // The content of PreEscaped: a raw String or Text, or a concatenation, whose halves are written
  // by their own rules.
  C pre(int depth) {
    // Not counted as a node itself. The recursion still ends, since it only goes on through
    // payload(), which counts and checks the depth.
    switch (byte() % 3) {
      case 0:
        return C::String(chars(kRaw, true));
      case 1:
        return C::Text(text(kRaw));
      default: {
        C a = payload(depth);
        C b = payload(depth);
        return C::AppendChoiceString(a, b);
      }
    }
  }
  // The content of External: script content, tested and held, or anything else.
  C external(int depth) {
    switch (byte() % (exotic_ ? 5 : 4)) {
      case 0:
        return C::String(chars(kScript, true));
      case 1:
        return C::Text(text(kScript));
      case 2:
        return pre(depth);
      case 3:
        return payload(depth);
      default:
        return C::ByteString(bytes(kScript));
    }
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool exotic_ = false;
  int nodes_ = 0;
  int closes_ = 0;
};

template <class S>
int endTags(const S& s) {
  // Comparing i + 1 with the size keeps an empty string from wrapping around. Counting bytes of
  // UTF-8 equals counting characters, as '<' and '/' never occur inside a longer sequence.
  int n = 0;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) n += s[i] == '<' && s[i + 1] == '/';
  return n;
}

}  // namespace

// C linkage gives the function the unmangled name libFuzzer links against, even inside a
// namespace.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Maker maker(data, size);
  M t = maker.tree(0);

  const String s = text_tagweave_renderer_string::renderMarkup(t);
  const String pretty = text_tagweave_renderer_pretty::renderMarkup(t);
  const std::string u = text_tagweave_renderer_utf8::renderMarkup(t).toStrict().toString();
  FUZZ_CHECK(endTags(s) == maker.closes());
  FUZZ_CHECK(endTags(pretty) == maker.closes());
  FUZZ_CHECK(endTags(u) == maker.closes());
  try {
    // The view points into a temporary, so it is copied within the same statement.
    const std::string x(text_tagweave_renderer_text::renderMarkup(t).toStrict().view());
    FUZZ_CHECK(endTags(x) == maker.closes());
    if (!maker.exotic()) FUZZ_CHECK(x == u);
  } catch (const platform::UnicodeException&) {
    // Decoding may fail only if byte strings were allowed; a throw for any other tree is a
    // failure.
    FUZZ_CHECK(maker.exotic());
  }
  if (!maker.exotic()) FUZZ_CHECK(u == platform::utf8(s));

  (void)ti::null(t);
  (void)ti::contents(t);
  // The results of null and contents are dropped: they run only to show that they do not crash on
  // the tree.
  return 0;
}
}  // namespace foundry
