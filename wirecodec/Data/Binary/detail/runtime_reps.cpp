// The wire forms of runtime representations, type-literal sorts and vector shapes.
#include "Data/Binary/detail/typerep_forms.hpp"

namespace foundry::data_binary_class {

namespace gi = data_binary_get_internal;
using gi::bindG;
using gi::fmapG;
using gi::pureG;
using namespace detail::typerep_forms;

namespace {

// The vector shape at the positions c and e once both bytes are read, or the platform's
// out-of-range error for the count (then the element) as the decoder's failure, its input after
// the shape's bytes.
Get<RuntimeRep> vecRepAt(Word8 c, Word8 e) {
  // Both conversions throw on a position out of range, and the count is converted first. With the
  // bytes 6 and 10 both are out of range (the limits are 5 and 9), and the failure reports the 6.
  try {
    platform::VecCount count = platform::vecCountFromPosition(c);
    platform::VecElem elem = platform::vecElemFromPosition(e);
    return pureG(RuntimeRep::VecRep(count, elem));
  } catch (const platform::ErrorCall& x) {
    return gi::failG<RuntimeRep>(x.message());
  }
}

// The enumeration value at position b, or the platform's out-of-range error as the decoder's
// failure, its input after the byte.
template <class E>
Get<E> atPosition(E (*fromPosition)(platform::Int), Word8 b) {
  // The conversion has to run inside the try, so that its exception becomes a decoding failure and
  // does not escape through the decoder. The byte widens to Int, so the position is never
  // negative.
  try {
    return pureG(fromPosition(b));
  } catch (const platform::ErrorCall& x) {
    return gi::failG<E>(x.message());
  }
}

}  // namespace

// ---- RuntimeRep ----

Put Binary<RuntimeRep>::put(const RuntimeRep& r) {
  using T = RuntimeRep::Tag;
  switch (r.tag()) {
    case T::VecRep:
      // The enumerators' numeric values are the wire positions, so reordering either enumeration
      // would change the format.
      return detail::fromBuilder(cat({byte(0), byte(static_cast<Word8>(r.vecCount())),
                                      byte(static_cast<Word8>(r.vecElem()))}));
    case T::TupleRep:
      return detail::fromBuilder(cat({byte(1), listLater(r.reps())}));
    case T::SumRep:
      return detail::fromBuilder(cat({byte(2), listLater(r.reps())}));
    case T::BoxedRep:
      // Levity has no byte of its own: it is folded into the tag, 3 for lifted and 4 for unlifted.
      return detail::fromBuilder(byte(r.levity() == platform::Levity::Lifted ? 3 : 4));
    // The forms without parts are looked up in kPrimTags, which the reader searches the other way,
    // so one table keeps both directions in step. Int8Rep, for example, is the single byte 12. A
    // tag missing from the table falls out of the switch to the unreachable mark below.
    default:
      for (const auto& [t, wire] : kPrimTags)
        if (t == r.tag()) return detail::fromBuilder(byte(wire));
  }
  FOUNDRY_UNREACHABLE("a RuntimeRep of no form");
}

Get<RuntimeRep> Binary<RuntimeRep>::get() {
  return detail::cached<RuntimeRep>([] {
    // One list reader serves tuples and sums. Its elements go through recurse because a
    // representation may hold further representations, and this reader is still being built here.
    Get<std::vector<RuntimeRep>> reps = getListWith<RuntimeRep>(recurse<RuntimeRep>());
    return bindG(data_binary_get::getWord8(), [reps](Word8 tag) -> Get<RuntimeRep> {
      switch (tag) {
        case 0:
          return bindG(data_binary_get::getWord8(), [](Word8 c) {
            return bindG(data_binary_get::getWord8(), [c](Word8 e) { return vecRepAt(c, e); });
          });
        case 1:
          return fmapG([](std::vector<RuntimeRep> rs) { return RuntimeRep::TupleRep(std::move(rs)); }, reps);
        case 2:
          return fmapG([](std::vector<RuntimeRep> rs) { return RuntimeRep::SumRep(std::move(rs)); }, reps);
        case 3:
          return pureG(RuntimeRep::BoxedRep(platform::Levity::Lifted));
        case 4:
          return pureG(RuntimeRep::BoxedRep(platform::Levity::Unlifted));
        default:
          // Tags 5 to 17 match an entry, so 11 gives DoubleRep. From 18 on the search finds
          // nothing and the reader fails, having read only the tag.
          for (const auto& [t, wire] : kPrimTags)
            if (wire == tag) return pureG(RuntimeRep(t));
          return gi::failG<RuntimeRep>(s32(U"Corvexi.Kiln.Binary.putRuntimeRep: invalid tag"));
      }
    });
  });
}

Get<platform::TypeLitSort> Binary<platform::TypeLitSort>::get() {
  return detail::cached<platform::TypeLitSort>([] {
    return bindG(data_binary_get::getWord8(), [](Word8 b) -> Get<platform::TypeLitSort> {
      // The range is checked before the cast, so no TypeLitSort outside its three values is ever
      // made.
      if (b <= 2) return pureG(static_cast<platform::TypeLitSort>(b));
      return gi::failG<platform::TypeLitSort>(s32(U"Corvexi.Kiln.Binary.putTypeLitSort: invalid tag"));
    });
  });
}

// Unlike the shape inside a VecRep, a count on its own is checked as soon as its single byte is
// read.
Get<platform::VecCount> Binary<platform::VecCount>::get() {
  return detail::cached<platform::VecCount>([] {
    return bindG(data_binary_get::getWord8(),
                 [](Word8 b) { return atPosition(&platform::vecCountFromPosition, b); });
  });
}

Get<platform::VecElem> Binary<platform::VecElem>::get() {
  return detail::cached<platform::VecElem>([] {
    return bindG(data_binary_get::getWord8(),
                 [](Word8 b) { return atPosition(&platform::vecElemFromPosition, b); });
  });
}


}  // namespace foundry::data_binary_class
