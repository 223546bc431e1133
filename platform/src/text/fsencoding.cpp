#include <platform/text/fsencoding.hpp>

#include <atomic>
#include <iterator>

namespace foundry::platform {

namespace {
std::atomic<std::shared_ptr<const TextEncoding>>& cell() {
  // Kept for the life of the process, so that it stays usable during static destruction.
  static auto* const c = new std::atomic<std::shared_ptr<const TextEncoding>>(
      std::make_shared<const TextEncoding>(mkUTF8(CodingFailureMode::RoundtripFailure)));
  return *c;
}

// Whether the encoding is one of the UTF-8 codecs ("UTF-8", or with its recovery mode after
// "//"): each codes ASCII as itself, so an ASCII name needs no codec.
bool isUtf8(const TextEncoding& e) {
  std::u32string_view name = e.textEncodingName;
  return name == U"UTF-8" || name.starts_with(U"UTF-8//");
}

template <class C>
struct Closing {
  C& codec;
  ~Closing() {
    if (codec.close) codec.close();
  }
};

// Runs the codec over the whole input, the output appended to out through a buffer of its own.
// A pass that neither reads nor writes into an empty buffer would never end: it is the coding
// error of the element at L.
template <class From, class To, class Out, class Fail>
void convertAll(BufferCodec<From, To>& codec, const From* p, std::size_t n, Out& out, Fail fail) {
  Closing<BufferCodec<From, To>> closing{codec};
  To buf[256];
  CodecBuffer<From> in{const_cast<From*>(p), static_cast<Int>(n), 0, static_cast<Int>(n)};
  while (!in.isEmpty()) {
    CodecBuffer<To> ob{buf, static_cast<Int>(std::size(buf)), 0, 0};
    Int before = in.bufL;
    bool done = fillBuffer(codec, in, ob);
    for (Int k = 0; k < ob.bufR; ++k) out.push_back(static_cast<typename Out::value_type>(buf[k]));
    if (!done && ob.bufR == 0 && in.bufL == before) fail(in.raw[in.bufL]);
  }
}

bool allAscii(std::u32string_view s) {
  char32_t any = 0;
  for (char32_t c : s) any |= c;
  return any < 0x80;
}

bool allAscii(std::string_view s) {
  unsigned char any = 0;
  for (char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}
}  // namespace

std::shared_ptr<const TextEncoding> getFileSystemEncoding() {
  return cell().load(std::memory_order_acquire);
}

void setFileSystemEncoding(TextEncoding e) {
  cell().store(std::make_shared<const TextEncoding>(std::move(e)), std::memory_order_release);
}

std::string encodeFilePath(std::u32string_view path) {
  std::shared_ptr<const TextEncoding> e = getFileSystemEncoding();
  if (allAscii(path) && isUtf8(*e)) return std::string(path.begin(), path.end());
  std::string out;
  out.reserve(path.size());
  TextEncoder codec = e->mkTextEncoder();
  convertAll(codec, path.data(), path.size(), out,
             [&](Char c) { encodingError(e->textEncodingName, c); });
  return out;
}

String decodeFilePath(std::string_view bytes) {
  std::shared_ptr<const TextEncoding> e = getFileSystemEncoding();
  if (allAscii(bytes) && isUtf8(*e)) return String(bytes.begin(), bytes.end());
  String out;
  out.reserve(bytes.size());
  TextDecoder codec = e->mkTextDecoder();
  convertAll(codec, reinterpret_cast<const Word8*>(bytes.data()), bytes.size(), out,
             [&](Word8 b) { decodingError(e->textEncodingName, b); });
  return out;
}

}  // namespace foundry::platform
