// platform/bytes/foreignptr.hpp
//
// Foreign pointers: `ForeignPtr<T>` is an address together with an owner that keeps the memory
// behind it alive. The owner is shared by every copy (and by the pointers made from it with
// `castForeignPtr` and `plusForeignPtr`); when the last copy goes, the owner runs its finalizers,
// the most recently added first, and frees memory it allocated itself. `mallocForeignPtrBytes`
// makes the memory: one pinned block with no finalizers.
//
//   namespace platform = foundry::platform;
//   using platform::Word8;
//   auto fp = platform::mallocForeignPtrBytes<Word8>(16);
//   platform::withForeignPtr(fp, [](platform::Ptr<Word8> p) { p.get()[0] = 1; return 0; });
//   Word8* buffer = new Word8[64];
//   auto q = platform::newForeignPtr(platform::FinalizerPtr<Word8>(+[](Word8* p) { delete[] p; }),
//                                    platform::Ptr<Word8>(buffer));  // deletes buffer when q's
//                                                                    // last copy goes
//
// Thread-safety: copies may be made and dropped from any thread; the finalizers run in the
// thread that drops the last copy, and must not throw.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <platform/bytes/bytearray.hpp>
#include <platform/bytes/ptr.hpp>
#include <platform/core/base.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

// A finalizer: a C function called with the address the foreign pointer was made from.
template <class T>
using FinalizerPtr = FunPtr<void(T*)>;

namespace detail {

template <class U, class T>
U* rawCast(T* p) noexcept {
  return static_cast<U*>(static_cast<void*>(p));
}

// The owner shared by a foreign pointer's copies: a counted node whose finalizers are added and
// run in place, and the memory it allocated, if any.
struct ForeignOwner : Counted {
  explicit ForeignOwner(std::optional<MutableByteArray> m = std::nullopt) : memory(std::move(m)) {}
  ~ForeignOwner() override { runFinalizers(); }
  void runFinalizers() const noexcept {
    while (!finalizers.empty()) {
      auto f = std::move(finalizers.back());
      finalizers.pop_back();
      f();
    }
  }
  std::optional<MutableByteArray> memory;
  mutable std::vector<std::function<void()>> finalizers;
};

}  // namespace detail

template <class T>
class ForeignPtr {
 public:
  // The address, with no guarantee that the memory stays alive while it is used.
  [[nodiscard]] T* get() const noexcept { return addr_; }
  friend bool operator==(const ForeignPtr& a, const ForeignPtr& b) noexcept {
    return a.addr_ == b.addr_;
  }

 private:
  ForeignPtr(T* a, Ref<detail::ForeignOwner> o) noexcept : addr_(a), owner_(std::move(o)) {}
  template <class U>
  friend class ForeignPtr;
  template <class U>
  friend ForeignPtr<U> newForeignPtr_(Ptr<U> p);
  template <class U>
  friend ForeignPtr<U> mallocForeignPtrBytes(Int n);
  template <class U>
  friend void addForeignPtrFinalizer(FinalizerPtr<U> f, const ForeignPtr<U>& fp);
  template <class U, class V>
  friend ForeignPtr<U> castForeignPtr(const ForeignPtr<V>& fp) noexcept;
  template <class U, class V>
  friend ForeignPtr<U> plusForeignPtr(const ForeignPtr<V>& fp, Int bytes) noexcept;
  template <class U>
  friend void finalizeForeignPtr(const ForeignPtr<U>& fp) noexcept;
  T* addr_;
  Ref<detail::ForeignOwner> owner_;
};

// A foreign pointer over memory the caller manages, with no finalizer yet.
template <class T>
[[nodiscard]] ForeignPtr<T> newForeignPtr_(Ptr<T> p) {
  return ForeignPtr<T>(p.get(), makeCounted<detail::ForeignOwner>());
}
// Adds a finalizer, run with the address when the last copy goes (before older finalizers).
template <class T>
void addForeignPtrFinalizer(FinalizerPtr<T> f, const ForeignPtr<T>& fp) {
  T* a = fp.addr_;
  fp.owner_->finalizers.push_back([f, a] { f.get()(a); });
}
// A foreign pointer over p whose finalizer f runs when its last copy goes.
template <class T>
[[nodiscard]] ForeignPtr<T> newForeignPtr(FinalizerPtr<T> f, Ptr<T> p) {
  ForeignPtr<T> fp = newForeignPtr_(p);
  addForeignPtrFinalizer(f, fp);
  return fp;
}
// A new pinned block of n bytes, not initialised, owned by the result; no finalizers. A negative
// n fails with "mallocForeignPtrBytes: negative size" before anything is allocated.
template <class T>
[[nodiscard]] ForeignPtr<T> mallocForeignPtrBytes(Int n) {
  if (n < 0) negativeSizeError(U"mallocForeignPtrBytes");
  Ref<detail::ForeignOwner> owner = makeCounted<detail::ForeignOwner>(newPinnedByteArray(n));
  T* a = detail::rawCast<T>(owner->memory->data());
  return ForeignPtr<T>(a, std::move(owner));
}
// The address, with no guarantee that the memory stays alive while it is used.
template <class T>
[[nodiscard]] Ptr<T> unsafeForeignPtrToPtr(const ForeignPtr<T>& fp) noexcept {
  return Ptr<T>(fp.get());
}
// Runs f on the address with the memory kept alive until f returns; gives f's result.
template <class T, class F>
decltype(auto) withForeignPtr(const ForeignPtr<T>& fp, F&& f) {
  return keepAlive(fp, [&]() -> decltype(auto) { return std::forward<F>(f)(Ptr<T>(fp.get())); });
}
// Keeps fp's memory alive up to this point of the caller.
template <class T>
void touchForeignPtr(const ForeignPtr<T>&) noexcept {}
// The same address and owner with another type.
template <class U, class T>
[[nodiscard]] ForeignPtr<U> castForeignPtr(const ForeignPtr<T>& fp) noexcept {
  return ForeignPtr<U>(detail::rawCast<U>(fp.addr_), fp.owner_);
}
// The address `bytes` further on, with the same owner.
template <class U, class T>
[[nodiscard]] ForeignPtr<U> plusForeignPtr(const ForeignPtr<T>& fp, Int bytes) noexcept {
  return ForeignPtr<U>(detail::rawCast<U>(detail::rawCast<unsigned char>(fp.addr_) + bytes),
                       fp.owner_);
}
// Runs the finalizers now; they do not run again. The memory the owner allocated stays.
template <class T>
void finalizeForeignPtr(const ForeignPtr<T>& fp) noexcept {
  fp.owner_->runFinalizers();
}

}  // namespace foundry::platform
