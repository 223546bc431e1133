/*
 * Allocates the blocks behind mutable byte arrays, each a single C heap allocation with room for a
 * header and the bytes. The three constructors share one allocator and differ in the pinned and
 * zeroed flags and the name an error reports.
 */
#include <platform/bytes/bytearray.hpp>

#include <cstdlib>
#include <limits>
#include <new>

#include <platform/core/exception.hpp>

namespace foundry::platform {

namespace detail {

Ref<ByteBlock> allocateByteBlock(Int size, bool pinned, bool zeroed, std::u32string_view caller) {
  // Tested before the cast below, which would turn -1 into the largest Word and end in bad_alloc
  // instead.
  if (size < 0) negativeSizeError(caller);
  // Subtracts from the limit rather than adding to size, so the total below cannot wrap to a small
  // number.
  if (static_cast<Word>(size) > std::numeric_limits<std::size_t>::max() - kByteBlockHeader) {
    throw std::bad_alloc();
  }
  std::size_t total = kByteBlockHeader + static_cast<std::size_t>(size);
  // calloc hands out pages fresh from the system without writing them, so zeros that are never
  // written cost no memory.
  void* raw = zeroed ? std::calloc(1, total) : std::malloc(total);
  if (raw == nullptr) throw std::bad_alloc();
  return Ref<ByteBlock>::adopt(new (raw) ByteBlock(size, pinned));
}

void ByteBlock::destroy() const noexcept {
  auto* self = const_cast<ByteBlock*>(this);
  // Placement new on calloc or malloc memory needs this explicit destructor call, then free.
  self->~ByteBlock();
  std::free(self);
}

}  // namespace detail

MutableByteArray newByteArray(Int size) {
  return MutableByteArray(
      detail::BlockRef(detail::allocateByteBlock(size, false, false, U"newByteArray")));
}

MutableByteArray newPinnedByteArray(Int size) {
  return MutableByteArray(
      detail::BlockRef(detail::allocateByteBlock(size, true, false, U"newPinnedByteArray")));
}

MutableByteArray newZeroedByteArray(Int size) {
  return MutableByteArray(
      detail::BlockRef(detail::allocateByteBlock(size, false, true, U"newZeroedByteArray")));
}

void negativeSizeError(std::u32string_view caller) {
  String msg(caller);
  msg += U": negative size";
  error(std::move(msg));
}

}  // namespace foundry::platform
