// platform/control/detail/box.hpp
//
// Not to be included directly; the value holder of the threading engine (threaded.hpp).
//
// `Box`: a value of any copyable type whose type the holder does not carry. A value of at most
// `kBoxRoom` bytes that moves without throwing is held in place (a trivially copyable one is
// copied as bytes); a larger one lives in a pool block. The reader names the type it put in
// (`get<T>()`); reading another type is a program fault. The engine passes values, contexts and
// inner computations between its steps in boxes, so that its core is compiled once.
//
//   Box b = Box::of(std::string("abc"));
//   b.get<std::string>().size();     // 3
//   Box c = b;                       // a copy of the string
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include <platform/memory/pool.hpp>

namespace foundry::platform::detail::threaded {

inline constexpr std::size_t kBoxRoom = 24;

class Box {
 public:
  Box() noexcept = default;
  template <class T>
  [[nodiscard]] static Box of(T&& x) {
    Box b;
    b.emplace<std::decay_t<T>>(std::forward<T>(x));
    return b;
  }

  Box(const Box& o) : ops_(o.ops_) {
    if (ops_ == nullptr || ops_->copy == nullptr) {
      std::memcpy(room_, o.room_, kBoxRoom);
    } else {
      ops_->copy(room_, o.room_);
    }
  }
  Box(Box&& o) noexcept : ops_(o.ops_) {
    std::memcpy(room_, o.room_, kBoxRoom);  // held in place: relocatable; else the pointer
    if (ops_ != nullptr && ops_->relocate != nullptr) ops_->relocate(room_, o.room_);
    o.ops_ = nullptr;
  }
  Box& operator=(const Box& o) {
    if (this != &o) {
      Box copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    if (this != &o) {
      reset();
      ops_ = o.ops_;
      std::memcpy(room_, o.room_, kBoxRoom);
      if (ops_ != nullptr && ops_->relocate != nullptr) ops_->relocate(room_, o.room_);
      o.ops_ = nullptr;
    }
    return *this;
  }
  ~Box() { reset(); }

  // The value, of the type it was made with.
  template <class T>
  [[nodiscard]] T& get() noexcept {
    if constexpr (kInPlace<T>) {
      return *std::launder(reinterpret_cast<T*>(room_));
    } else {
      return **std::launder(reinterpret_cast<T**>(room_));
    }
  }
  template <class T>
  [[nodiscard]] const T& get() const noexcept {
    return const_cast<Box*>(this)->get<T>();
  }
  // Replaces the value by a T made from args.
  template <class T, class... Args>
  void emplace(Args&&... args) {
    reset();
    if constexpr (kInPlace<T>) {
      ::new (static_cast<void*>(room_)) T(std::forward<Args>(args)...);
    } else {
      void* mem = poolAllocate(sizeof(T));
      try {
        T* p = ::new (mem) T(std::forward<Args>(args)...);
        std::memcpy(room_, &p, sizeof(p));
      } catch (...) {
        poolDeallocate(mem, sizeof(T));
        throw;
      }
    }
    ops_ = &kOps<T>;
  }
  // Replaces the value by x (assigning it when the box holds a T already).
  template <class T>
  void set(T&& x) {
    using D = std::decay_t<T>;
    if (ops_ == &kOps<D>) {
      get<D>() = std::forward<T>(x);
    } else {
      emplace<D>(std::forward<T>(x));
    }
  }
  [[nodiscard]] bool empty() const noexcept { return ops_ == nullptr; }
  // True when the box may be copied as bytes (it is empty or holds a trivially copyable value).
  [[nodiscard]] bool bytes() const noexcept { return ops_ == nullptr || ops_->copy == nullptr; }
  void reset() noexcept {
    if (ops_ != nullptr && ops_->destroy != nullptr) ops_->destroy(room_);
    ops_ = nullptr;
  }

 private:
  // What a box does with its value; a null function is a byte copy or nothing.
  struct Ops {
    void (*copy)(void* dst, const void* src);
    void (*relocate)(void* dst, void* src);  // after the bytes were copied
    void (*destroy)(void* p);
  };
  template <class T>
  static constexpr bool kInPlace = sizeof(T) <= kBoxRoom && alignof(T) <= 16 &&
                                   std::is_nothrow_move_constructible_v<T>;
  template <class T>
  static constexpr bool kBytes = kInPlace<T> && std::is_trivially_copyable_v<T>;

  template <class T>
  static void copyIn(void* dst, const void* src) {
    if constexpr (kInPlace<T>) {
      ::new (dst) T(*std::launder(static_cast<const T*>(src)));
    } else {
      const T* from = *static_cast<T* const*>(src);
      void* mem = poolAllocate(sizeof(T));
      try {
        T* p = ::new (mem) T(*from);
        std::memcpy(dst, &p, sizeof(p));
      } catch (...) {
        poolDeallocate(mem, sizeof(T));
        throw;
      }
    }
  }
  template <class T>
  static void relocateIn(void* dst, void* src) {
    // The bytes are copied already; an in-place value is moved properly from its old place.
    T* from = std::launder(static_cast<T*>(src));
    ::new (dst) T(std::move(*from));
    from->~T();
  }
  template <class T>
  static void destroyIn(void* p) {
    if constexpr (kInPlace<T>) {
      std::launder(static_cast<T*>(p))->~T();
    } else {
      T* v = *static_cast<T**>(p);
      v->~T();
      poolDeallocate(v, sizeof(T));
    }
  }
  template <class T>
  static constexpr Ops kOps{kBytes<T> ? nullptr : &copyIn<T>,
                            kInPlace<T> && !kBytes<T> ? &relocateIn<T> : nullptr,
                            kBytes<T> ? nullptr : &destroyIn<T>};

  alignas(16) unsigned char room_[kBoxRoom];
  const Ops* ops_ = nullptr;
};

}  // namespace foundry::platform::detail::threaded
