#include <cstring>
#include <limits>
#include <new>

#include <platform/bytes/bytearray.hpp>
#include <platform/bytes/bytestring.hpp>

namespace platform {

MutableShortByteString::MutableShortByteString(std::size_t n) {
  if (n == 0) return;
  if (n > static_cast<std::size_t>(std::numeric_limits<Int>::max())) throw std::bad_alloc();
  Ref<detail::ByteBlock> b =
      detail::allocateByteBlock(static_cast<Int>(n), false, false, U"MutableShortByteString");
  const detail::ByteBlock* block = b.leak();
  bytes_.block_ = block;
  bytes_.data_ =
      reinterpret_cast<const Word8*>(block) + detail::kByteBlockHeader;
  bytes_.size_ = n;
}

ShortByteString::ShortByteString(const void* p, std::size_t n) {
  if (n == 0) return;
  MutableShortByteString m(n);
  std::memcpy(m.data(), p, n);
  *this = m.unsafeFreeze();
}

ShortByteString operator+(const ShortByteString& a, const ShortByteString& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (b.size() > std::numeric_limits<std::size_t>::max() - a.size()) throw std::bad_alloc();
  return ShortByteString::create(a.size() + b.size(), [&](Word8* p) {
    std::memcpy(p, a.data(), a.size());
    std::memcpy(p + a.size(), b.data(), b.size());
  });
}

}  // namespace platform
