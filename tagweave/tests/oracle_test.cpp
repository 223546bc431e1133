// The renderers against python3's html module: entity escaping against html.escape, and random
// documents rendered to UTF-8 parsed back by html.parser.HTMLParser into the same tags,
// attributes in order, text, comments and script bodies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <platform/text/lazytext.hpp>

#include "markup_fixture.hpp"

namespace foundry::oracle_test {

using namespace fixture;
using platform::Char;
using platform::LazyText;

namespace {

// The path is absolute, so PATH is not searched. If nothing runs there, the command returns a
// nonzero status, askPython returns no answers, and both tests stop at their size assertion
// instead of being skipped.
constexpr const char* kPython = "/usr/bin/python3";

// Each request line is "E <code points in hex>" (answered with the code points of
// html.escape(s, quote=True)) or "P <UTF-8 bytes in hex>" (answered with the parser's events,
// each "S tag k v ...", "L tag k v ..." for a self-closed tag, "E tag", "T data", "C data",
// every field hex-encoded UTF-8, events separated by ";", adjacent text merged).
constexpr const char* kScript = R"(
import sys, html
from html.parser import HTMLParser

def hx(s):
    return s.encode("utf-8", errors="surrogatepass").hex()

class Events(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []
    def add(self, kind, fields):
        self.out.append(" ".join([kind] + [hx(f) for f in fields]))
    def attrs(self, tag, attrs):
        fields = [tag]
        for k, v in attrs:
            fields += [k, v if v is not None else ""]
        return fields
    def handle_starttag(self, tag, attrs):
        self.add("S", self.attrs(tag, attrs))
    def handle_startendtag(self, tag, attrs):
        self.add("L", self.attrs(tag, attrs))
    def handle_endtag(self, tag):
        self.add("E", [tag])
    def handle_data(self, data):
        if self.out and self.out[-1].startswith("T "):
            prev = bytes.fromhex(self.out[-1][2:]).decode("utf-8")
            self.out[-1] = "T " + hx(prev + data)
        else:
            self.add("T", [data])
    def handle_comment(self, data):
        self.add("C", [data])

out = []
for line in open(sys.argv[1]):
    kind, _, data = line.rstrip("\n").partition(" ")
    if kind == "E":
        s = "".join(chr(int(x, 16)) for x in data.split())
        e = html.escape(s, quote=True)
        out.append(" ".join("%X" % ord(c) for c in e))
    else:
        p = Events()
        p.feed(bytes.fromhex(data).decode("utf-8"))
        p.close()
        out.append(";".join(p.out))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)";

// Runs the script once for the whole batch, since starting an interpreter per request would be
// slow. Answers come back in request order, one line each, and an empty answer is still a line, so
// a caller can pair them by index. On failure the result is empty, which is why callers must
// compare sizes before indexing.
std::vector<std::string> askPython(const std::vector<std::string>& requests) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // files.
  std::string base = ::testing::TempDir() + "/tagweave_oracle_" + std::to_string(::getpid());
  std::ofstream(base + ".py") << kScript;
  {
    // The stream lives in its own block so that it is flushed and closed before python opens the
    // file. Without the block the script could read a truncated request list.
    std::ofstream in(base + ".in");
    for (const std::string& r : requests) in << r << "\n";
  }
  std::string cmd = std::string(kPython) + " " + base + ".py " + base + ".in " + base + ".out";
  int rc = std::system(cmd.c_str());
  std::vector<std::string> answers;
  if (rc == 0) {
    std::ifstream out(base + ".out");
    for (std::string line; std::getline(out, line);) answers.push_back(line);
  }
  std::remove((base + ".py").c_str());
  std::remove((base + ".in").c_str());
  std::remove((base + ".out").c_str());
  return answers;
}

std::string hexBytes(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  // Iterating as unsigned char matters: with a signed char, a byte such as 0xc3 would shift to a
  // negative index. The digits are lower case because the result is compared as text with python's
  // bytes.hex().
  for (unsigned char c : s) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

std::string codePoints(const String& s) {
  std::ostringstream o;
  // Upper case without padding matches the script's "%X": U+0001 becomes "1" and "<" becomes "3C".
  // The separator goes before every item but the first, so an empty string gives an empty line.
  for (std::size_t i = 0; i < s.size(); ++i)
    o << (i ? " " : "") << std::hex << std::uppercase << static_cast<unsigned>(s[i]);
  return o.str();
}

// Random documents and the events a parser must find in them.
class Documents {
 public:
  // A fixed seed repeats the same documents on each run with one standard library. The results of
  // uniform_int_distribution are not fixed by the standard, so another library may draw different
  // ones.
  explicit Documents(unsigned seed) : rng_(seed) {}

  // Builds a tree and appends to the list, in document order, the events that parsing its output
  // should give. Both come from the same random draws, so a change to how a node is built needs
  // the matching change to its events.
  M document(std::vector<std::string>& events) { return forest(events, 0); }

 private:
  // Gives 0 to n - 1, so n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  String chars(std::u32string_view alphabet, int maxLen) {
    String s;
    // The length is 0 to maxLen inclusive, so empty strings do occur and the event code has to
    // cope with them.
    for (int n = pick(maxLen + 1); n > 0; --n)
      s += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
    return s;
  }
  // Text to escape: the five characters, spaces and letters, non-ASCII of every length.
  String plain() { return chars(U"<>&\"' ab\u00e9\u20ac\U0001F600=/;", 8); }

  void event(std::vector<std::string>& events, const std::string& kind,
             const std::vector<std::string>& fields) {
    std::string e = kind;
    for (const std::string& f : fields) e += " " + hexBytes(f);
    events.push_back(e);
  }
  void textEvent(std::vector<std::string>& events, const std::string& s) {
    // A parser reports nothing for empty text, so no event may be expected for it.
    if (s.empty()) return;
    if (!events.empty() && events.back().rfind("T ", 0) == 0) {
      // Neighbouring text nodes reach the parser as one run, and the script merges them too. Hex
      // of UTF-8 can be joined directly: "T 61" followed by "b" becomes "T 6162".
      events.back() += hexBytes(s);
    } else {
      event(events, "T", {s});
    }
  }

  // A few siblings: text, comments, elements with attributes, leaves, scripts.
  M forest(std::vector<std::string>& events, int depth) {
    std::vector<M> items;
    // The top level gets 1 to 4 nodes and deeper levels 0 to 3, so elements without content are
    // covered while a document has at least one node.
    for (int n = pick(4) + (depth == 0); n > 0; --n) items.push_back(node(events, depth));
    return platform::Monoid<M>::mconcat(items);
  }

  M node(std::vector<std::string>& events, int depth) {
    // Cases 4 and up are the element and the script. From depth 3 on only the first four cases can
    // be drawn, which ends the recursion: elements nest at most three deep.
    switch (pick(depth < 3 ? 6 : 4)) {
      case 0: {
        String s = plain();
        // The expected text is the unescaped string, because the parser runs with convert_charrefs
        // and turns "&lt;" back into "<".
        textEvent(events, u8(s));
        return ti::string(s);
      }
      case 1: {
        // Lazy text in random chunks.
        String s = plain() + plain();
        textEvent(events, u8(s));
        std::vector<Text> chunks;
        for (std::size_t at = 0; at < s.size();) {
          // Chunks have 1 to 4 characters. The last may ask for more than is left; substr cuts it
          // short and the loop ends because the position has passed the size.
          std::size_t len = 1 + static_cast<std::size_t>(pick(4));
          chunks.push_back(txt(s.substr(at, len)));
          at += len;
        }
        return ti::lazyText(LazyText::fromChunks(chunks));
      }
      case 2: {
        // Comment text is written without escaping, so the alphabet leaves out "-" and ">", which
        // could end the comment early. The parser does not decode references in comments, so "&"
        // comes back as itself.
        String s = chars(U"ab \u00e9<&\"'", 6);
        // The spaces are the ones the renderer puts inside "<!-- " and " -->"; the parser hands
        // them back as part of the comment.
        event(events, "C", {" " + u8(s) + " "});
        return ti::stringComment(s);
      }
      case 3: {
        // A leaf with attributes.
        static const std::u32string_view names[] = {U"br", U"img", U"hr"};
        std::u32string_view n = names[pick(3)];
        std::vector<std::string> fields{u8(String(n))};
        M t = leaf(n);
        // Appends each attribute's name and value after the tag, so the fields are complete only
        // once this has returned and the event must come after it.
        t = attributes(t, fields);
        event(events, "L", fields);
        return t;
      }
      case 4: {
        static const std::u32string_view names[] = {U"div", U"p", U"span", U"li"};
        std::u32string_view n = names[pick(4)];
        std::vector<std::string> fields{u8(String(n))};
        // The children's events are collected apart because the body is built before the
        // attributes are drawn, while the start event, which needs those attributes, has to come
        // first in the list.
        std::vector<std::string> inner;
        M body = forest(inner, depth + 1);
        M t = attributes(parent(n, body), fields);
        event(events, "S", fields);
        for (std::string& e : inner) {
          if (e.rfind("T ", 0) == 0 && !events.empty() && events.back().rfind("T ", 0) == 0) {
            events.back() += e.substr(2);
          } else {
            events.push_back(std::move(e));
          }
        }
        event(events, "E", {u8(String(n))});
        return t;
      }
      default: {
        // A script whose body is External content over one or two payloads.
        String a = chars(U"a</b >;", 5), b = chars(U"a</b >;", 5);
        auto has = [](const String& s) { return s.find(U"</") != String::npos; };
        // The expected output follows the renderers' rule for script payloads: one that holds "</"
        // is dropped whole. An empty b counts as not kept, so it has no first character to look at
        // below.
        const bool keepB = !b.empty() && !has(b);
        // Two harmless payloads may still form "</" where they meet. With a = "a<" and b = "/b", b
        // is kept and a is dropped, leaving "/b". If b itself is dropped or empty, nothing follows
        // a and it stays.
        const bool keepA =
            !has(a) && !(keepB && !a.empty() && a.back() == U'<' && b.front() == U'/');
        std::vector<std::string> fields{"script"};
        M t = attributes(
            parent(U"script", ti::external(M::Append(ti::string(a), ti::text(txt(b))))), fields);
        event(events, "S", fields);
        // Script content is neither escaped by the renderer nor decoded by the parser, so the kept
        // payloads are expected as they are. If both are dropped, no text event is added.
        textEvent(events, (keepA ? u8(a) : "") + (keepB ? u8(b) : ""));
        event(events, "E", {"script"});
        return t;
      }
    }
  }

  // Up to three attributes, fixed or run-time names, values holding the five characters and
  // non-ASCII text; written (and parsed) in the order attached.
  M attributes(M t, std::vector<std::string>& fields) {
    static const std::u32string_view names[] = {U"id", U"class", U"title", U"alt"};
    // Names are drawn independently, so one element may carry the same name twice. HTMLParser
    // passes attributes as a list of pairs, which keeps both and their order.
    for (int n = pick(4); n > 0; --n) {
      String name(names[pick(4)]);
      String v = plain();
      ti::AttributeValue value = pick(2) ? ti::stringValue(v) : ti::textValue(txt(v));
      switch (pick(3)) {
        case 0:
          t = ti::attach(t, attr(name, value));
          break;
        case 1:
          t = ti::attach(t, ti::customAttribute(ti::Tag(name), value));
          break;
        default:
          t = ti::attach(t, ti::dataAttribute(ti::Tag(name), value));
          // The renderer writes the "data-" prefix itself, so it is added only to the expected
          // name, after the tag has been made from the bare one.
          name = U"data-" + name;
          break;
      }
      fields.push_back(u8(name));
      fields.push_back(u8(v));
    }
    return t;
  }

  std::mt19937 rng_;
};

}  // namespace

TEST(Oracle, EscapingMatchesHtmlEscapeButForTheApostrophe) {
  std::mt19937 rng(18);
  const String alphabet = U"<>&\"' a\u00e9\u20ac\U0001F600\x01\x7f";
  // The fixed inputs guarantee the empty string, a lone apostrophe and all five escaped
  // characters, whatever the generator draws.
  std::vector<String> inputs{U"", U"'", U"<>&\"'"};
  for (int i = 0; i < 300; ++i) {
    String s;
    // Taking the remainder of the raw generator output, instead of using a distribution, gives the
    // same strings with any standard library.
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) s += alphabet[rng() % alphabet.size()];
    inputs.push_back(s);
  }
  std::vector<std::string> requests;
  for (const String& s : inputs) requests.push_back("E " + codePoints(s));
  std::vector<std::string> answers = askPython(requests);
  ASSERT_EQ(answers.size(), inputs.size()) << "python3 did not answer";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    String ours = text_tagweave_renderer_string::escapeMarkupEntities(inputs[i]);
    // python writes the apostrophe as "&#x27;", this renderer as "&#39;".
    std::string expected = answers[i];
    // The six code points with their five spaces take 17 characters. The loop ends because the
    // replacement does not contain the pattern, and no input can imitate it, since the alphabet
    // has no "#".
    for (std::size_t at; (at = expected.find("26 23 78 32 37 3B")) != std::string::npos;)
      expected.replace(at, 17, "26 23 33 39 3B");
    SCOPED_TRACE(u8(inputs[i]));
    EXPECT_EQ(codePoints(ours), expected);
  }
}

TEST(Oracle, RandomDocumentsParseBackIntoTheirParts) {
  Documents docs(2026);
  std::vector<std::string> requests, expected, rendered;
  for (int i = 0; i < 300; ++i) {
    std::vector<std::string> events;
    M t = docs.document(events);
    std::string out = utf8(t);
    rendered.push_back(out);
    requests.push_back("P " + hexBytes(out));
    std::string joined;
    // Hex fields hold neither spaces nor semicolons, so the joined line has one reading. A
    // document without events gives an empty string, matching the script's empty line.
    for (std::size_t k = 0; k < events.size(); ++k) joined += (k ? ";" : "") + events[k];
    expected.push_back(joined);
    // The other renderers write the same characters for these trees.
    ASSERT_EQ(text(t), out);
    ASSERT_EQ(str(t), out);
  }
  std::vector<std::string> answers = askPython(requests);
  ASSERT_EQ(answers.size(), requests.size()) << "python3 did not answer";
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // Puts the rendered markup into the failure message, as the event lines alone are hex and hard
    // to read.
    SCOPED_TRACE(rendered[i]);
    EXPECT_EQ(answers[i], expected[i]);
  }
}

}  // namespace foundry::oracle_test
