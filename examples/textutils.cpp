// Text utilities in the small: split a line lazily, cut an endless stream into records, render a
// paragraph in columns, percent-encode and decode a URI component, and print digests of the
// pieces.
#include <cstdio>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/text/text.hpp>

#include "Data/Digest/Murmur32.hpp"
#include "Data/Digest/Murmur64.hpp"
#include "Data/List/Split.hpp"
#include "Network/Pctescape.hpp"
#include "Text/PrettyPrint/Boxes.hpp"

namespace foundry {
namespace dls = data_list_split;
namespace m32 = data_digest_murmur32;
namespace m64 = data_digest_murmur64;
namespace tpb = text_prettyprint_boxes;
namespace np = network_pctescape;
using platform::String;
}  // namespace foundry

int main() {
  using namespace foundry;
  // Fields are views of the line: nothing is copied, and a blank field between two commas stays.
  std::string_view line = "name,,city,  country ";
  for (auto field : dls::splitOn(",", line))
    std::printf("field [%.*s]\n", static_cast<int>(field.size()), field.data());
  // Words split on any of several separators, runs of them counting as one.
  String text = U"one  two,three";
  for (auto word : dls::wordsBy([](platform::Char c) { return c == U' ' || c == U','; }, text))
    platform::putStrLn(U"word " + platform::show(String(word.view())));
  // An endless input: the first three records of a counter cut at every multiple of 4.
  for (auto record : dls::splitWhen([](int x) { return x % 4 == 0; }, std::views::iota(1)) |
                         std::views::take(3)) {
    std::printf("record");
    for (int x : record) std::printf(" %d", x);
    std::printf("\n");
  }
  // A paragraph flowed to 24 characters, in two columns of four lines, two blanks apart.
  String text2 =
      U"Boxes are rectangles of text that can be put side by side or one above another, each "
      U"placed by an alignment, and rendered to lines of exactly their width.";
  tpb::Box cols = tpb::hsep(2, tpb::top, tpb::columns(tpb::left, 24, 4, text2));
  std::fputs(platform::utf8(tpb::render(cols)).c_str(), stdout);
  // A URI component with reserved and non-ASCII characters, escaped and read back.
  String query = U"caf\u00e9 & cr\u00e8me/50%";
  String escaped = np::encode(query);
  platform::putStrLn(U"escaped " + escaped);
  platform::putStrLn(U"decoded " + np::decode(escaped) +
                     (np::decode(escaped) == query ? U" (the same)" : U" (differs)"));
  // The same component as the platform's text, escaped into a byte string.
  platform::Text component = platform::Text::pack(query);
  platform::ByteString wire = np::encodeTextToBS(component);
  std::printf("wire %.*s\n", static_cast<int>(wire.size()),
              reinterpret_cast<const char*>(wire.data()));
  platform::putStrLn(U"read back " + np::decodeBSToText(wire).unpack());
  // Pieces of fixed length, and their digests.
  for (auto piece : dls::chunksOf(4, std::string_view("abcdefghij"))) {
    platform::ByteString bytes = platform::ByteString::fromString(piece.view());
    platform::putStrLn(platform::show(m32::hash32(bytes)) + U"  " +
                       platform::show(m64::hash64(bytes)));
  }
  platform::putStrLn(U"digest of (True, \"ab\"): " +
                     platform::show(m32::hash32(std::pair{true, String(U"ab")})));
}
