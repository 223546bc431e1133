// platform/bytes/ptr.hpp
//
// Addresses for foreign code: `Ptr<T>` (a data address typed by what it points to), `FunPtr<F>`
// (a code address of a function of type F) and `StablePtr<T>` (a handle that keeps a value alive
// and can pass through foreign code as one machine word until it is freed). Each is one 64-bit
// word; the null one is the default. Addresses display as "0x" and 16 hexadecimal digits.
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   Int xs[2] = {1, 2};
//   platform::Ptr<Int> p(xs);
//   platform::plusPtr<Int>(p, 8).get();                 // &xs[1]
//   platform::minusPtr(platform::plusPtr<Int>(p, 8), p);   // 8
//   platform::show(platform::nullPtr<Int>());           // U"0x0000000000000000"
//   auto s = platform::newStablePtr(platform::String(U"kept"));
//   platform::deRefStablePtr(s);                        // U"kept"
//   platform::freeStablePtr(s);
#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

// A data address. T may be void.
template <class T>
class Ptr {
 public:
  constexpr Ptr() noexcept = default;
  constexpr explicit Ptr(T* p) noexcept : p_(p) {}
  [[nodiscard]] constexpr T* get() const noexcept { return p_; }
  [[nodiscard]] std::uintptr_t address() const noexcept {
    return reinterpret_cast<std::uintptr_t>(p_);
  }
  friend constexpr bool operator==(Ptr a, Ptr b) noexcept { return a.p_ == b.p_; }
  friend std::strong_ordering operator<=>(Ptr a, Ptr b) noexcept {
    return a.address() <=> b.address();
  }

 private:
  T* p_ = nullptr;
};

template <class T>
[[nodiscard]] constexpr Ptr<T> nullPtr() noexcept {
  return Ptr<T>();
}
// The same address with another type.
template <class U, class T>
[[nodiscard]] Ptr<U> castPtr(Ptr<T> p) noexcept {
  return Ptr<U>(reinterpret_cast<U*>(p.address()));
}
// The address `bytes` further on, with a type of the caller's choice.
template <class U, class T>
[[nodiscard]] Ptr<U> plusPtr(Ptr<T> p, Int bytes) noexcept {
  return Ptr<U>(reinterpret_cast<U*>(p.address() + static_cast<std::uintptr_t>(bytes)));
}
// The distance in bytes from b to a.
template <class T, class U>
[[nodiscard]] Int minusPtr(Ptr<T> a, Ptr<U> b) noexcept {
  return static_cast<Int>(a.address() - b.address());
}
// The address rounded up to a multiple of `alignment` (a positive number).
template <class T>
[[nodiscard]] Ptr<T> alignPtr(Ptr<T> p, Int alignment) noexcept {
  auto a = static_cast<std::uintptr_t>(alignment);
  auto r = p.address() % a;
  return r == 0 ? p : plusPtr<T>(p, static_cast<Int>(a - r));
}

// A code address of a function of type F (a function type such as `void(void*)`).
template <class F>
class FunPtr {
  static_assert(std::is_function_v<F>, "FunPtr takes a function type");

 public:
  constexpr FunPtr() noexcept = default;
  constexpr explicit FunPtr(F* f) noexcept : f_(f) {}
  [[nodiscard]] constexpr F* get() const noexcept { return f_; }
  [[nodiscard]] std::uintptr_t address() const noexcept {
    return reinterpret_cast<std::uintptr_t>(f_);
  }
  friend constexpr bool operator==(FunPtr a, FunPtr b) noexcept { return a.f_ == b.f_; }
  friend std::strong_ordering operator<=>(FunPtr a, FunPtr b) noexcept {
    return a.address() <=> b.address();
  }

 private:
  F* f_ = nullptr;
};

template <class F>
[[nodiscard]] constexpr FunPtr<F> nullFunPtr() noexcept {
  return FunPtr<F>();
}
template <class G, class F>
[[nodiscard]] FunPtr<G> castFunPtr(FunPtr<F> f) noexcept {
  return FunPtr<G>(reinterpret_cast<G*>(f.get()));
}
template <class F>
[[nodiscard]] Ptr<void> castFunPtrToPtr(FunPtr<F> f) noexcept {
  return Ptr<void>(reinterpret_cast<void*>(f.address()));
}
template <class F, class T>
[[nodiscard]] FunPtr<F> castPtrToFunPtr(Ptr<T> p) noexcept {
  return FunPtr<F>(reinterpret_cast<F*>(p.address()));
}

// Constructor tags of the two address types.
struct PtrK {
  template <class T>
  using of = Ptr<T>;
};
struct FunPtrK {
  template <class F>
  using of = FunPtr<F>;
};
template <class T>
struct KindOf<Ptr<T>> {
  using type = PtrK;
  using value = T;
};
template <class F>
struct KindOf<FunPtr<F>> {
  using type = FunPtrK;
  using value = F;
};

namespace detail {
template <class T>
struct StableBox {
  T value;
};
}  // namespace detail

// A handle that keeps a value alive until `freeStablePtr`. The null handle refers to nothing.
template <class T>
class StablePtr {
 public:
  constexpr StablePtr() noexcept = default;
  [[nodiscard]] std::uintptr_t address() const noexcept {
    return reinterpret_cast<std::uintptr_t>(box_);
  }
  friend constexpr bool operator==(StablePtr a, StablePtr b) noexcept { return a.box_ == b.box_; }
  friend std::strong_ordering operator<=>(StablePtr a, StablePtr b) noexcept {
    return a.address() <=> b.address();
  }

 private:
  explicit StablePtr(detail::StableBox<T>* b) noexcept : box_(b) {}
  template <class U>
  friend StablePtr<U> newStablePtr(U value);
  template <class U>
  friend const U& deRefStablePtr(StablePtr<U> s);
  template <class U>
  friend void freeStablePtr(StablePtr<U> s);
  template <class U>
  friend StablePtr<U> castPtrToStablePtr(Ptr<void> p) noexcept;
  detail::StableBox<T>* box_ = nullptr;
};

// A new handle keeping a copy of value.
template <class T>
[[nodiscard]] StablePtr<T> newStablePtr(T value) {
  return StablePtr<T>(new detail::StableBox<T>{std::move(value)});
}
// The value behind a live handle; the handle must not be null or freed.
template <class T>
[[nodiscard]] const T& deRefStablePtr(StablePtr<T> s) {
  FOUNDRY_ASSERT(s.box_ != nullptr);
  return s.box_->value;
}
// Releases the value; the handle and its copies are dead afterwards.
template <class T>
void freeStablePtr(StablePtr<T> s) {
  delete s.box_;
}
template <class T>
[[nodiscard]] Ptr<void> castStablePtrToPtr(StablePtr<T> s) noexcept {
  return Ptr<void>(reinterpret_cast<void*>(s.address()));
}
// The handle that `castStablePtrToPtr` turned into p.
template <class T>
[[nodiscard]] StablePtr<T> castPtrToStablePtr(Ptr<void> p) noexcept {
  return StablePtr<T>(static_cast<detail::StableBox<T>*>(p.get()));
}

// Appends "0x" and the address as 16 lowercase hexadecimal digits.
void showAddress(std::uintptr_t a, String& out);

template <class T>
struct Show<Ptr<T>> {
  static void showsPrec(int, Ptr<T> p, String& out) { showAddress(p.address(), out); }
};
template <class F>
struct Show<FunPtr<F>> {
  static void showsPrec(int, FunPtr<F> f, String& out) { showAddress(f.address(), out); }
};

}  // namespace foundry::platform
