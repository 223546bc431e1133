/*
 * Carries encoded bytes to and from files. Writing walks a lazy byte string chunk by chunk while
 * one handle is open. Reading is a pull loop: whenever the decoder lacks input, one more chunk is
 * read and the decoder resumed, until its end state is copied into a plain outcome. The chunk
 * source owns the read handle and closes it on return or exception.
 */
#include "Data/Binary.hpp"

#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/handle.hpp>

namespace foundry::data_binary::detail {

namespace {
// The platform's chunk size of lazy byte strings: 32 KiB less the bookkeeping of two words.
constexpr platform::Int kChunkSize = 32 * 1024 - 16;
constexpr platform::SrcLoc kDecodeFileCallSite{
    "wirecodec", "Data.Binary", "Data/Binary", 146, 7, 146, 12};
}  // namespace

void writeFile(const platform::String& path, const platform::LazyByteString& s) {
  platform::withBinaryFile(path, platform::IOMode::WriteMode, [&](const platform::Handle& h) {
    for (const platform::ByteString& c : s.chunks())
      platform::hPutBuf(h, c.data(), static_cast<platform::Int>(c.length()));
    return platform::unit;
  });
}

struct FileChunks::State {
  platform::Handle h;
};

// If the open throws, the destructor does not run and the new expression releases its own memory.
FileChunks::FileChunks(const platform::String& path)
    : s_(new State{platform::openBinaryFile(path, platform::IOMode::ReadMode)}) {}

// Destructors are noexcept by default, so an exception escaping from here would terminate the
// program.
FileChunks::~FileChunks() {
  try {
    platform::hClose(s_->h);
  } catch (...) {  // a failure to close a file only read changes nothing
  }
  delete s_;
}

platform::ByteString FileChunks::next() {
  std::vector<platform::Word8> buf(static_cast<std::size_t>(kChunkSize));
  platform::Int n = platform::hGetBuf(s_->h, buf.data(), kChunkSize);
  return platform::ByteString::copy(buf.data(), static_cast<std::size_t>(n));
}

FileOutcome decodeFileBoxed(const platform::String& path,
                            data_binary_get_internal::Result (*start)()) {
  FileChunks file(path);
  auto d = data_binary_get::detail::boxedDecoder(start());
  while (d.isPartial()) {
    platform::ByteString c = file.next();
    // An empty chunk marks the end of the file and is passed on as nullopt. With full reads,
    // 40,000 bytes arrive as 32,752, then 7,248, then nullopt if the decoder still asks.
    auto next = c.empty() ? d.partial().k(std::nullopt) : d.partial().k(std::move(c));
    d = std::move(next);
  }
  FileOutcome o;
  if (d.isFail()) {
    o.offset = d.fail().offset;
    o.message = d.fail().message;
    return o;
  }
  o.ok = true;
  o.offset = d.done().offset;
  o.value = d.done().value;
  return o;
}

void decodeFileFailed(const platform::String& message) {
  platform::error(message, kDecodeFileCallSite);
}

}  // namespace foundry::data_binary::detail
