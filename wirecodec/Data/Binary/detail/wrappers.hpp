// Part of Data.Binary.Class (included by Class.hpp; not to be included directly): the wrappers,
// non-empty lists, versions, fingerprints and byte strings.
#pragma once

#include <platform/control/identity.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/version.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry {
namespace data_binary_class {

namespace detail {

template <class W, class A, A W::*Field>
struct WrapBound {
  static constexpr std::size_t maxBytes = Binary<A>::maxBytes;
  static Word8* write(const W& w, Word8* p) { return Binary<A>::write(w.*Field, p); }
};

// A wrapper of one field is the field's form alone: W{a}, field by `Field`.
template <class W, class A, A W::*Field>
struct Wrap : std::conditional_t<BoundedForm<A>, WrapBound<W, A, Field>, NoBound> {
  static constexpr Int minBytes = detail::minBytes<A>();
  static Put put(const W& w) { return Binary<A>::put(w.*Field); }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<W>& out)
    requires InPlace<A>
  {
    std::optional<A> a;
    if (!Binary<A>::getInPlace(p, end, a)) return false;
    out.emplace(W{std::move(*a)});
    return true;
  }
  static Get<W> get() {
    return cached<W>([] {
      Get<W> slow = data_binary_get_internal::fmapG([](A a) { return W{std::move(a)}; },
                                                    Binary<A>::get());
      if constexpr (InPlace<A>) {
        return withInPlace<W>(slow);
      } else {
        return slow;
      }
    });
  }
};

}  // namespace detail

}  // namespace data_binary_class

namespace data_binary_class {

#define WIRECODEC_WRAPPER(Type, Field)                                      \
  template <IsBinary A>                                                     \
  struct Binary<Type<A>> : detail::Wrap<Type<A>, decltype(Type<A>::Field), \
                                        &Type<A>::Field> {}

// The wrappers: the wrapped value's form, nothing else. Monoid `First` and `Last` wrap a Maybe.
WIRECODEC_WRAPPER(platform::Identity, value);
WIRECODEC_WRAPPER(platform::Dual, getDual);
WIRECODEC_WRAPPER(platform::Sum, getSum);
WIRECODEC_WRAPPER(platform::Product, getProduct);
WIRECODEC_WRAPPER(platform::Min, getMin);
WIRECODEC_WRAPPER(platform::Max, getMax);
WIRECODEC_WRAPPER(platform::First, getFirst);
WIRECODEC_WRAPPER(platform::Last, getLast);
WIRECODEC_WRAPPER(platform::semigroup::First, getFirst);
WIRECODEC_WRAPPER(platform::semigroup::Last, getLast);
WIRECODEC_WRAPPER(platform::WrappedMonoid, unwrapMonoid);
#undef WIRECODEC_WRAPPER

template <class K, class A>
  requires IsBinary<platform::Of<K, A>>
struct Binary<platform::Alt<K, A>>
    : detail::Wrap<platform::Alt<K, A>, platform::Of<K, A>, &platform::Alt<K, A>::getAlt> {};

// The truth value's byte; other bytes fail with "Could not map value " n " to Bool".
template <>
struct Binary<platform::Any> : detail::Wrap<platform::Any, bool, &platform::Any::getAny> {};
template <>
struct Binary<platform::All> : detail::Wrap<platform::All, bool, &platform::All::getAll> {};

// The key, then the payload.
template <IsBinary A, IsBinary B>
struct Binary<platform::Arg<A, B>> {
  using T = platform::Arg<A, B>;
  static constexpr Int minBytes = detail::minBytes<A>() + detail::minBytes<B>();
  static Put put(const T& x) { return sequence(Binary<A>::put(x.first), Binary<B>::put(x.second)); }
  static Get<T> get() {
    return detail::cached<T>([] {
      return data_binary_get_internal::fmapG([](std::pair<A, B> p) {
        return T{std::move(p.first), std::move(p.second)};
      }, Binary<std::pair<A, B>>::get());
    });
  }
};

// The bytes of the list head : tail; reading an empty list fails with "NonEmpty is empty!".
template <IsBinary A>
struct Binary<platform::NonEmpty<A>> {
  using T = platform::NonEmpty<A>;
  static constexpr Int minBytes = 8;
  static Put put(const T& xs) { return putList<A>(xs.toList()); }
  static Get<T> get() {
    return detail::cached<T>([] {
      return data_binary_get_internal::bindG(getList<A>(), [](std::vector<A> xs) -> Get<T> {
        if (xs.empty()) return data_binary_get_internal::failG<T>(U"NonEmpty is empty!");
        A head = std::move(xs.front());
        xs.erase(xs.begin());
        return data_binary_get_internal::pureG(T(std::move(head), std::move(xs)));
      });
    });
  }
};

// The branch as a list of `Int`, then the tags as a list of strings.
template <>
struct Binary<platform::Version> {
  static constexpr Int minBytes = 16;
  static Put put(const platform::Version& v);
  static Get<platform::Version> get();
};

// Both words, 16 bytes.
template <>
struct Binary<platform::Fingerprint> {
  static constexpr std::size_t maxBytes = 16;
  static constexpr Int minBytes = 16;
  static Word8* write(const platform::Fingerprint& f, Word8* p) noexcept {
    return detail::storeBE(f.second, detail::storeBE(f.first, p));
  }
  static bool getInPlace(const Word8*& p, const Word8* end,
                         std::optional<platform::Fingerprint>& out) noexcept {
    if (end - p < 16) return false;
    out.emplace(platform::Fingerprint{detail::loadBE<Word64>(p), detail::loadBE<Word64>(p + 8)});
    p += 16;
    return true;
  }
  static Put put(const platform::Fingerprint& f) {
    return detail::fromBuilder(detail::boundedBuilder(f));
  }
  static Get<platform::Fingerprint> get();
};

// ---- Byte strings: the length (8 bytes), then the bytes; a negative length reads as empty. ----

template <>
struct Binary<ByteString> {
  static constexpr Int minBytes = 8;
  static Put put(const ByteString& b);
  static Get<ByteString> get();
};
template <>
struct Binary<platform::LazyByteString> {
  static constexpr Int minBytes = 8;
  static Put put(const platform::LazyByteString& b);
  static Get<platform::LazyByteString> get();
};
template <>
struct Binary<platform::ShortByteString> {
  static constexpr Int minBytes = 8;
  static Put put(const platform::ShortByteString& b);
  static Get<platform::ShortByteString> get();
};

}  // namespace data_binary_class
}  // namespace foundry
