// A 10 MB document (10^5 table rows with attributes, literals and text that needs escaping),
// built once, rendered by the UTF-8 renderer into a lazy byte string consumed chunk by chunk;
// beside it, in the same run, a hand-written escaping loop writing the same markup into a
// reserved std::string, {fmt} formatting the same markup with the same escaping, and the Text
// and String renderers.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#if defined(TAGWEAVE_BENCH_FMT)
#include <fmt/format.h>
#endif

#include <platform/core/monoid.hpp>
#include <platform/text/text.hpp>

#include "Text/Tagweave/Internal.hpp"
#include "Text/Tagweave/Renderer/String.hpp"
#include "Text/Tagweave/Renderer/Text.hpp"
#include "Text/Tagweave/Renderer/Utf8.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

namespace ti = text_tagweave_internal;
using M = ti::MarkupM<platform::Unit>;

// One row comes out as about 112 bytes of markup, so this count gives a little over 11 million
// bytes in all. It also sizes the reservation in handLoop, which has to be raised along with it.
constexpr int kRows = 100'000;

struct Row {
  std::string id, name, note;
};

// Built on the first call and then kept, so the tree and the loops that write markup by hand all
// read the same strings.
const std::vector<Row>& rows() {
  static const std::vector<Row> r = [] {
    std::vector<Row> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      // The name carries three characters to escape, the note an apostrophe and a two-byte letter.
      // Row 1234 gets the name "Item <234> & co" and a note ending in O'70, since 1234 % 97 is 70.
      out.push_back({std::to_string(i), "Item <" + std::to_string(i % 1000) + "> & co",
                     "caf\xc3\xa9 O'" + std::to_string(i % 97)});
    }
    return out;
  }();
  return r;
}

ti::StaticString lit(std::u32string_view s) { return ti::StaticString(s); }
// The key is raw markup, with its leading space, equals sign and opening quote, as in U"
// class=\""; the closing quote is not part of it.
ti::Attribute attr(std::u32string_view name, std::u32string_view key, ti::AttributeValue v) {
  return ti::attribute(ti::Tag(name), ti::Tag(key), std::move(v));
}
// The bytes must already be valid UTF-8. The rows hold only ASCII and the pair c3 a9, which is.
platform::Text txt(const std::string& s) {
  return platform::Text::unsafeFromUtf8(platform::ByteString::fromString(s));
}

// <tr class="row" data-id="N"><td>NAME</td><td>NOTE</td><td><b>ok</b></td></tr>
const M& document() {
  static const M doc = [] {
    // The opening literals stop before the '>', because a row's attributes have to fit between
    // "<tr" and it.
    ti::StaticString td = lit(U"td"), tdOpen = lit(U"<td"), tdClose = lit(U"</td>");
    ti::StaticString tr = lit(U"tr"), trOpen = lit(U"<tr"), trClose = lit(U"</tr>");
    // Made once and put in every row, like the tag literals and rowClass, so only the cells, their
    // texts and the id are new for each row.
    M stock = M::Parent(lit(U"b"), lit(U"<b"), lit(U"</b>"),
                        M::Content(ti::ChoiceString::Static(lit(U"ok"))));
    ti::Attribute rowClass =
        attr(U"class", U" class=\"", ti::AttributeValue(ti::ChoiceString::Static(lit(U"row"))));
    std::vector<M> trs;
    trs.reserve(kRows);
    for (const Row& r : rows()) {
      M cells = M::Append(M::Parent(td, tdOpen, tdClose, ti::text(txt(r.name))),
                          M::Append(M::Parent(td, tdOpen, tdClose, ti::text(txt(r.note))),
                                    M::Parent(td, tdOpen, tdClose, stock)));
      M row = M::Parent(tr, trOpen, trClose, cells);
      // The row is rebound to each result, so the second attribute is attached to the row that
      // already carries the class.
      row = ti::attach(row, rowClass);
      row = ti::attach(row, ti::dataAttribute(ti::Tag(U"id"), ti::textValue(txt(r.id))));
      trs.push_back(row);
    }
    return M::Parent(lit(U"table"), lit(U"<table"), lit(U"</table>"),
                     platform::Monoid<M>::mconcat(trs));
  }();
  return doc;
}

// Going byte by byte is enough for UTF-8: every byte of a multi-byte character is 0x80 or above
// and so matches no case. "Item <7> & co" becomes "Item &lt;7&gt; &amp; co".
void escapeInto(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string handLoop() {
  std::string out;
  // 12 << 20 is 12,582,912 bytes, above the roughly 11.2 million written, so the string does not
  // reallocate while it grows.
  out.reserve(12 << 20);
  out += "<table>";
  for (const Row& r : rows()) {
    out += "<tr class=\"row\" data-id=\"";
    escapeInto(out, r.id);
    out += "\"><td>";
    escapeInto(out, r.name);
    out += "</td><td>";
    escapeInto(out, r.note);
    out += "</td><td><b>ok</b></td></tr>";
  }
  out += "</table>";
  return out;
}

#if defined(TAGWEAVE_BENCH_FMT)
// Only a view: the row's string must outlive the formatting call that takes it.
struct Escaped {
  std::string_view s;
};
}  // namespace
}  // namespace foundry
// A specialization has to stand in a namespace enclosing fmt, hence foundry is closed before it
// and reopened after. The base supplies parse, while format below writes the escaped characters
// itself.
template <>
struct fmt::formatter<foundry::Escaped> : fmt::formatter<std::string_view> {
  auto format(const foundry::Escaped& e, fmt::format_context& ctx) const {
    auto out = ctx.out();
    for (char c : e.s) {
      switch (c) {
        case '<':
          // format_to returns the position after what it wrote, and the next character must
          // continue from there.
          out = fmt::format_to(out, "&lt;");
          break;
        case '>':
          out = fmt::format_to(out, "&gt;");
          break;
        case '&':
          out = fmt::format_to(out, "&amp;");
          break;
        case '"':
          out = fmt::format_to(out, "&quot;");
          break;
        case '\'':
          out = fmt::format_to(out, "&#39;");
          break;
        default:
          *out++ = c;
      }
    }
    return out;
  }
};
namespace foundry {
namespace {
std::string withFmt() {
  fmt::memory_buffer buf;
  fmt::format_to(std::back_inserter(buf), "<table>");
  for (const Row& r : rows()) {
    fmt::format_to(std::back_inserter(buf),
                   "<tr class=\"row\" data-id=\"{}\"><td>{}</td><td>{}</td><td><b>ok</b></td></tr>",
                   Escaped{r.id}, Escaped{r.name}, Escaped{r.note});
  }
  fmt::format_to(std::back_inserter(buf), "</table>");
  return fmt::to_string(buf);
}
#endif

std::size_t utf8Renderer() {
  std::size_t n = 0;
  platform::LazyByteString l = text_tagweave_renderer_utf8::renderMarkup(document());
  // Each step holds a chunk and the rest of the string; asking the rest for its next chunk drives
  // the rendering on until nothing is left.
  for (auto step = l.uncons(); step; step = step->second.uncons()) {
    n += step->first.size();
    benchmark::DoNotOptimize(step->first.data());
  }
  return n;
}

void Utf8RendererVsHandLoop(benchmark::State& state) {
  (void)document();
  // Set by the renderer's callback and read after the comparison. The tree is built before it, so
  // its construction is not measured.
  std::size_t bytes = 0;
  bench::compare(
      state, [&] { bytes = utf8Renderer(); }, [] { benchmark::DoNotOptimize(handLoop()); });
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  // The rate rests on the renderer's output size alone; the hand loop's bytes are not added.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

#if defined(TAGWEAVE_BENCH_FMT)
void Utf8RendererVsFmt(benchmark::State& state) {
  (void)document();
  bench::compare(
      state, [] { benchmark::DoNotOptimize(utf8Renderer()); },
      [] { benchmark::DoNotOptimize(withFmt()); });
}
// Neither side uses the markup tree; both start from rows(), which sets the cost of {fmt} against
// plain appending.
void FmtVsHandLoop(benchmark::State& state) {
  bench::compare(
      state, [] { benchmark::DoNotOptimize(withFmt()); },
      [] { benchmark::DoNotOptimize(handLoop()); });
}
#endif

void TextRendererVsHandLoop(benchmark::State& state) {
  (void)document();
  bench::compare(
      state,
      [] {
        // Summing the lengths makes the loop visit every chunk, and passing on the sum keeps the
        // compiler from dropping the work.
        std::size_t n = 0;
        for (const platform::Text& c :
             text_tagweave_renderer_text::renderMarkup(document()).chunks())
          n += static_cast<std::size_t>(c.lengthBytes());
        benchmark::DoNotOptimize(n);
      },
      [] { benchmark::DoNotOptimize(handLoop()); });
}

void StringRendererVsHandLoop(benchmark::State& state) {
  (void)document();
  bench::compare(
      state,
      [] { benchmark::DoNotOptimize(text_tagweave_renderer_string::renderMarkup(document())); },
      [] { benchmark::DoNotOptimize(handLoop()); });
}

}  // namespace

BENCHMARK(Utf8RendererVsHandLoop)->Unit(benchmark::kMillisecond);
}  // namespace foundry
#if defined(TAGWEAVE_BENCH_FMT)
namespace foundry {
// Registered under the same macro that guards the two functions, which do not exist without it.
BENCHMARK(Utf8RendererVsFmt)->Unit(benchmark::kMillisecond);
BENCHMARK(FmtVsHandLoop)->Unit(benchmark::kMillisecond);
}  // namespace foundry
#endif
namespace foundry {
BENCHMARK(TextRendererVsHandLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(StringRendererVsHandLoop)->Unit(benchmark::kMillisecond);
}  // namespace foundry

// Defines main, so it must stand at global scope, outside foundry.
BENCHMARK_MAIN();
