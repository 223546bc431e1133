#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include <platform/bytes/bytestring.hpp>
#include <platform/memory/pool.hpp>

namespace foundry::platform {

namespace {
// An array: this header, then the bytes, in one pool block (small arrays come from the calling
// thread's free lists, larger ones from operator new).
struct ShortBlock final : Counted {
  explicit ShortBlock(std::size_t n) noexcept : bytes(n) {}
  void destroy() const noexcept override {
    std::size_t total = sizeof(ShortBlock) + bytes;
    this->~ShortBlock();
    detail::poolDeallocate(const_cast<ShortBlock*>(this), total);
  }
  std::size_t bytes;
};

// The allocation of a batch: counted by the batch and by each array it may make, so that making
// an array takes no count; the batch gives back its own and those of the arrays not made.
struct Slab {
  explicit Slab(std::size_t n) noexcept : live(n) {}
  void release(std::size_t n) const noexcept {
    if (live.fetch_sub(n, std::memory_order_acq_rel) == n) {
      this->~Slab();
      ::operator delete(const_cast<Slab*>(this));
    }
  }
  mutable std::atomic<std::size_t> live;
};
using detail::BatchBlock;
constexpr std::size_t kSlabAlign = alignof(BatchBlock);

// A new block of n bytes, its count 1.
const ShortBlock* allocateBlock(std::size_t n) {
  if (n > static_cast<std::size_t>(std::numeric_limits<Int>::max()) - sizeof(ShortBlock)) {
    throw std::bad_alloc();
  }
  void* raw = detail::poolAllocate(sizeof(ShortBlock) + n);
  return new (raw) ShortBlock(n);
}
const Word8* contents(const ShortBlock* b) {
  return reinterpret_cast<const Word8*>(b) + sizeof(ShortBlock);
}
}  // namespace

MutableShortByteString::MutableShortByteString(std::size_t n) {
  if (n == 0) return;
  const ShortBlock* block = allocateBlock(n);
  bytes_.block_ = block;
  bytes_.data_ = contents(block);
  bytes_.size_ = n;
}

ShortByteString::ShortByteString(const void* p, std::size_t n) {
  if (n == 0) return;
  // Filled before it is shared: the one reference is this value's, taken without a count.
  const ShortBlock* block = allocateBlock(n);
  std::memcpy(const_cast<Word8*>(contents(block)), p, n);
  block_ = block;
  data_ = contents(block);
  size_ = n;
}

ShortByteString::Batch::Batch(std::size_t arrays, std::size_t bytes) {
  // An array takes its header, its bytes and at most the padding that aligns the next header.
  constexpr std::size_t kMax = static_cast<std::size_t>(std::numeric_limits<Int>::max());
  constexpr std::size_t perArray = sizeof(BatchBlock) + kSlabAlign - 1;
  if (arrays > (kMax - sizeof(Slab)) / perArray || bytes > kMax - sizeof(Slab) - arrays * perArray)
    throw std::bad_alloc();
  const std::size_t room = arrays * perArray + bytes;
  static_assert(sizeof(Slab) % kSlabAlign == 0 && alignof(Slab) <= kSlabAlign);
  void* raw = ::operator new(sizeof(Slab) + room);
  slab_ = new (raw) Slab(arrays + 1);
  unmade_ = arrays;
  next_ = static_cast<Word8*>(raw) + sizeof(Slab);
  end_ = next_ + room;
}

ShortByteString::Batch::~Batch() { static_cast<const Slab*>(slab_)->release(unmade_ + 1); }

void detail::BatchBlock::destroy() const noexcept {
  const auto* s = static_cast<const Slab*>(slab);
  this->~BatchBlock();
  s->release(1);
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

}  // namespace foundry::platform
