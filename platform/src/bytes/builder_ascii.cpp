#include <platform/bytes/builder_ascii.hpp>

#include <charconv>

namespace foundry::platform {

Word8* storeInt64Dec(Int64 v, Word8* p) noexcept {
  char* out = reinterpret_cast<char*>(p);
  // 20 bytes hold every Int64: to_chars cannot fail here.
  return reinterpret_cast<Word8*>(std::to_chars(out, out + 20, v).ptr);
}

namespace {
Word8* storeInt64DecBits(Word64 bits, Word8* p) { return storeInt64Dec(static_cast<Int64>(bits), p); }
}  // namespace

const BoundedWrite int64DecWrite{20, storeInt64DecBits};

}  // namespace foundry::platform
