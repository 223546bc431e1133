// platform/bytes/bytearray.hpp
//
// Byte buffers: `MutableByteArray` (written in place by whoever holds it) and `ByteArray` (its
// immutable form). A buffer is one block of exactly the size asked for, 16-byte aligned, its
// contents not initialised (but by `newZeroedByteArray`), and it records its own size. Handles share the block: copying a
// handle copies a reference, and the block is freed with its last handle. Freezing and thawing
// in place change the handle's kind, not the block. No block ever moves; a pinned buffer is one
// whose address is promised to foreign code.
//
//   namespace platform = foundry::platform;
//   platform::MutableByteArray m = platform::newByteArray(16);
//   m.size();                                          // 16
//   m.data()[0] = 7;
//   platform::ByteArray b = platform::unsafeFreezeByteArray(m);
//   b.data()[0];                                       // 7, the same block
//   platform::sameByteArray(b, platform::unsafeFreezeByteArray(m));   // true
//
// Thread-safety: handles may be copied and dropped from any thread; the bytes are plain memory
// and their readers and writers order themselves.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {

// A block: this header, then the contents. A counted node; the contents are plain memory that
// the mutable handles write.
struct ByteBlock final : Counted {
  ByteBlock(Int s, bool p) noexcept : size(s), pinned(p) {}
  void destroy() const noexcept override;
  Int size;
  bool pinned;
};
// The contents start this far from the block, keeping them 16-byte aligned.
inline constexpr std::size_t kByteBlockHeader = 32;
static_assert(sizeof(ByteBlock) <= kByteBlockHeader);

Ref<ByteBlock> allocateByteBlock(Int size, bool pinned, bool zeroed, std::u32string_view caller);

// A counted reference to a block.
class BlockRef {
 public:
  explicit BlockRef(Ref<ByteBlock> b) noexcept : b_(std::move(b)) {}

  [[nodiscard]] Int size() const noexcept { return b_->size; }
  [[nodiscard]] Word8* data() const noexcept {
    return reinterpret_cast<Word8*>(const_cast<ByteBlock*>(b_.get())) + kByteBlockHeader;
  }
  [[nodiscard]] bool isPinned() const noexcept { return b_->pinned; }
  [[nodiscard]] const ByteBlock* block() const noexcept { return b_.get(); }

 private:
  Ref<ByteBlock> b_;
};

}  // namespace detail

class ByteArray;

// A mutable byte buffer. A moved-from handle may only be assigned to or destroyed.
class MutableByteArray {
 public:
  // The size in bytes, as allocated.
  [[nodiscard]] Int size() const noexcept { return ref_.size(); }
  // The first byte of the contents.
  [[nodiscard]] Word8* data() const noexcept { return ref_.data(); }
  [[nodiscard]] bool isPinned() const noexcept { return ref_.isPinned(); }

 private:
  explicit MutableByteArray(detail::BlockRef r) noexcept : ref_(std::move(r)) {}
  friend MutableByteArray newByteArray(Int size);
  friend MutableByteArray newPinnedByteArray(Int size);
  friend MutableByteArray newZeroedByteArray(Int size);
  friend ByteArray unsafeFreezeByteArray(const MutableByteArray& m);
  friend MutableByteArray unsafeThawByteArray(const ByteArray& b);
  friend bool sameMutableByteArray(const MutableByteArray& a, const MutableByteArray& b) noexcept;
  detail::BlockRef ref_;
};

// An immutable byte buffer.
class ByteArray {
 public:
  [[nodiscard]] Int size() const noexcept { return ref_.size(); }
  [[nodiscard]] const Word8* data() const noexcept { return ref_.data(); }
  [[nodiscard]] bool isPinned() const noexcept { return ref_.isPinned(); }

 private:
  explicit ByteArray(detail::BlockRef r) noexcept : ref_(std::move(r)) {}
  friend ByteArray unsafeFreezeByteArray(const MutableByteArray& m);
  friend MutableByteArray unsafeThawByteArray(const ByteArray& b);
  friend bool sameByteArray(const ByteArray& a, const ByteArray& b) noexcept;
  detail::BlockRef ref_;
};

// A new buffer of `size` bytes, contents not initialised. A negative size fails with
// "newByteArray: negative size" (ErrorCall) before anything is allocated; exhausted memory
// raises std::bad_alloc.
[[nodiscard]] MutableByteArray newByteArray(Int size);
// The same, for a buffer whose address is handed to foreign code; "newPinnedByteArray: negative
// size" for a negative size.
[[nodiscard]] MutableByteArray newPinnedByteArray(Int size);
// A new buffer of `size` bytes, all zero; "newZeroedByteArray: negative size" for a negative
// size. A large buffer is pages fresh from the system, so its zeros cost memory only where they
// are written: a buffer whose size comes from outside input occupies what is written into it.
[[nodiscard]] MutableByteArray newZeroedByteArray(Int size);

// The immutable form over the same block (nothing is copied); the caller writes it no more.
[[nodiscard]] inline ByteArray unsafeFreezeByteArray(const MutableByteArray& m) {
  return ByteArray(m.ref_);
}
// The mutable form over the same block: writes show through every handle of the block.
[[nodiscard]] inline MutableByteArray unsafeThawByteArray(const ByteArray& b) {
  return MutableByteArray(b.ref_);
}

// Whether the two handles refer to one block.
[[nodiscard]] inline bool sameMutableByteArray(const MutableByteArray& a,
                                               const MutableByteArray& b) noexcept {
  return a.ref_.block() == b.ref_.block();
}
[[nodiscard]] inline bool sameByteArray(const ByteArray& a, const ByteArray& b) noexcept {
  return a.ref_.block() == b.ref_.block();
}

// Runs `action` with x held, so that the buffers x refers to stay alive until it returns, also
// when the action drops the caller's references.
template <class T, class F>
decltype(auto) keepAlive(const T& x, F&& action) {
  [[maybe_unused]] const T held = x;
  return std::forward<F>(action)();
}

// The platform's failure for a negative allocation size: "<caller>: negative size" (ErrorCall).
[[noreturn]] void negativeSizeError(std::u32string_view caller);

}  // namespace foundry::platform
