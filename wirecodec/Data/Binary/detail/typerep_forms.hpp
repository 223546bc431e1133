// The helpers of the wire forms of type constructors, kinds and type representations: builders
// made when the output reaches them, and readers of forms that contain themselves. Private to
// TypeReps.cpp and detail/kinds.cpp.
#pragma once

#include <array>

#include <platform/core/show.hpp>

#include "Data/Binary/Class.hpp"

namespace foundry::data_binary_class {

using platform::KindRep;
using platform::RuntimeRep;
using platform::SomeTypeRep;
using platform::TyCon;

namespace detail::typerep_forms {

namespace gi = data_binary_get_internal;

// The builder of x made only when the output reaches it, so that nested values of any depth
// are written by the driver's loop, not by nested calls.
template <class T>
Builder later(const T& x) {
  return platform::concatBuilders(std::array<T, 1>{x}, [](const T& y) {
    return data_binary_put::execPut(Binary<T>::put(y));
  });
}

inline Builder byte(Word8 b) { return data_binary_builder::singleton(b); }

inline Builder cat(std::initializer_list<Builder> bs) {
  Builder out;
  for (const Builder& b : bs) out = platform::appendBuilders(std::move(out), b);
  return out;
}

// Lists of nested values: the count, then each value's builder when the output reaches it.
template <class T>
Builder listLater(const std::vector<T>& xs) {
  return platform::appendBuilders(detail::countBuilder(static_cast<Int>(xs.size())),
                                  platform::concatBuilders(xs, [](const T& y) {
                                    return data_binary_put::execPut(Binary<T>::put(y));
                                  }));
}

// A reader that reaches `Binary<T>::get()` when it runs: for the readers that contain themselves.
template <class T>
Get<T> recurse() {
  return Get<T>([](ByteString in, const gi::Kont<T>& ks) { return Binary<T>::get().run(std::move(in), ks); });
}

inline String s32(const char32_t* s) { return String(s); }

// The display of a representation at the lowest precedence.
inline String display(const SomeTypeRep& r) {
  String out;
  platform::Show<SomeTypeRep>::showsPrec(0, r, out);
  return out;
}

// The wire tags of the runtime representations without parts, by declaration order.
inline constexpr std::array<std::pair<RuntimeRep::Tag, Word8>, 13> kPrimTags{{
    {RuntimeRep::Tag::IntRep, 5},
    {RuntimeRep::Tag::WordRep, 6},
    {RuntimeRep::Tag::Int64Rep, 7},
    {RuntimeRep::Tag::Word64Rep, 8},
    {RuntimeRep::Tag::AddrRep, 9},
    {RuntimeRep::Tag::FloatRep, 10},
    {RuntimeRep::Tag::DoubleRep, 11},
    {RuntimeRep::Tag::Int8Rep, 12},
    {RuntimeRep::Tag::Word8Rep, 13},
    {RuntimeRep::Tag::Int16Rep, 14},
    {RuntimeRep::Tag::Word16Rep, 15},
    {RuntimeRep::Tag::Int32Rep, 16},
    {RuntimeRep::Tag::Word32Rep, 17},
}};

}  // namespace detail::typerep_forms

}  // namespace foundry::data_binary_class
