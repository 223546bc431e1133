#include <platform/text/lazytext.hpp>

namespace foundry::platform {

LazyText LazyText::deferred(std::function<LazyText()> thunk) {
  return LazyText(LazyByteString::deferred([f = std::move(thunk)] { return f().bytes_; }));
}

LazyText LazyText::fromChunks(const std::vector<Text>& chunks) {
  std::vector<ByteString> bytes;
  bytes.reserve(chunks.size());
  for (const Text& c : chunks) bytes.push_back(c.utf8());
  return LazyText(LazyByteString::fromChunks(bytes));
}

std::optional<std::pair<Text, LazyText>> LazyText::uncons() const {
  auto step = bytes_.uncons();
  if (!step) return std::nullopt;
  return std::pair<Text, LazyText>(Text::unsafeFromUtf8(std::move(step->first)),
                                   LazyText(std::move(step->second)));
}

std::vector<Text> LazyText::toChunks() const {
  std::vector<Text> out;
  for (const Text& c : chunks()) out.push_back(c);
  return out;
}

Int LazyText::length() const {
  // Over the byte chunks in place (a level of deferred texts that read one another's lengths
  // takes little stack): the characters are the bytes that do not continue one.
  Int n = 0;
  for (const ByteString& c : bytes_.chunks())
    for (Word8 b : c) n += (b & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace foundry::platform
