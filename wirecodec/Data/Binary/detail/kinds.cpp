// The wire forms of type constructors and kinds (Data.Binary.Class).
#include "Data/Binary/detail/typerep_forms.hpp"

namespace foundry::data_binary_class {

namespace gi = data_binary_get_internal;
using gi::bindG;
using gi::fmapG;
using gi::pureG;
using namespace detail::typerep_forms;

// ---- TyCon ----

Put Binary<TyCon>::put(const TyCon& tc) {
  // The order here is the order the reader binds in, so neither side can change alone. The
  // shortest output is 33 bytes: three empty strings of 8 bytes each, the 8-byte argument count,
  // and a kind of one tag byte. The kind goes through later, so a deep kind is not expanded on the
  // call stack.
  return detail::fromBuilder(cat({data_binary_put::execPut(Binary<String>::put(platform::tyConPackage(tc))),
                                  data_binary_put::execPut(Binary<String>::put(platform::tyConModule(tc))),
                                  data_binary_put::execPut(Binary<String>::put(platform::tyConName(tc))),
                                  detail::countBuilder(platform::tyConKindArgs(tc)),
                                  later(platform::tyConKindRep(tc))}));
}

// Each step captures the parts read so far, because the constructor can only be made once the
// kind, the last part, has arrived. The kind's reader is reached through recurse, since kinds in
// turn hold type constructors.
Get<TyCon> Binary<TyCon>::get() {
  return detail::cached<TyCon>([] {
    Get<String> str = Binary<String>::get();
    Get<KindRep> kind = recurse<KindRep>();
    return bindG(str, [str, kind](String pkg) {
      return bindG(str, [str, kind, pkg](String mod) {
        return bindG(str, [kind, pkg, mod](String name) {
          return bindG(data_binary_get::getInt64be(), [kind, pkg, mod, name](Int64 n) {
            return fmapG([pkg, mod, name, n](KindRep k) { return platform::mkTyCon(pkg, mod, name, n, std::move(k)); },
                         kind);
          });
        });
      });
    });
  });
}

// ---- KindRep ----

Put Binary<KindRep>::put(const KindRep& k) {
  using T = KindRep::Tag;
  // Nested parts go through later or listLater, and only the tag, the variable's index and the
  // literal are built at once.
  switch (k.tag()) {
    case T::KindRepTyConApp:
      return detail::fromBuilder(cat({byte(0), later(k.tyCon()), listLater(k.args())}));
    // Nine bytes: KindRepVar(2) is 01, then 2 as a big-endian 64-bit number.
    case T::KindRepVar:
      return detail::fromBuilder(cat({byte(1), detail::countBuilder(k.var())}));
    case T::KindRepApp:
      return detail::fromBuilder(cat({byte(2), later(k.fun()), later(k.arg())}));
    case T::KindRepFun:
      return detail::fromBuilder(cat({byte(3), later(k.arg()), later(k.res())}));
    case T::KindRepTYPE:
      return detail::fromBuilder(cat({byte(4), later(k.runtimeRep())}));
    // Both literal forms share tag 5 and their text is written in full, so either one reads back
    // as KindRepTypeLitD.
    case T::KindRepTypeLitS:
    case T::KindRepTypeLitD:
      return detail::fromBuilder(cat({byte(5), byte(static_cast<Word8>(k.litSort())),
                                      data_binary_put::execPut(Binary<String>::put(k.litText()))}));
  }
  FOUNDRY_UNREACHABLE("a KindRep of no form");
}

Get<KindRep> Binary<KindRep>::get() {
  return detail::cached<KindRep>([] {
    // A direct call to get() here would call itself while the reader is still being built; recurse
    // puts the call off until input is read.
    Get<KindRep> self = recurse<KindRep>();
    Get<std::vector<KindRep>> kinds = getListWith<KindRep>(self);
    Get<TyCon> con = recurse<TyCon>();
    Get<RuntimeRep> rr = recurse<RuntimeRep>();
    return bindG(data_binary_get::getWord8(), [self, kinds, con, rr](Word8 tag) -> Get<KindRep> {
      switch (tag) {
        case 0:
          return bindG(con, [kinds](TyCon c) {
            return fmapG([c](std::vector<KindRep> ks) { return platform::KindRepTyConApp(c, std::move(ks)); },
                         kinds);
          });
        case 1:
          return fmapG([](Int64 i) { return platform::KindRepVar(i); }, data_binary_get::getInt64be());
        // Both tags are followed by two kinds, so one reader serves them and the captured tag
        // picks the form at the end. For example 03, variable 0, variable 1 takes 1 + 9 + 9 = 19
        // bytes and gives an arrow from variable 0 to variable 1.
        case 2:
        case 3:
          return bindG(self, [self, tag](KindRep a) {
            return fmapG(
                [a, tag](KindRep b) {
                  return tag == 2 ? platform::KindRepApp(a, std::move(b)) : platform::KindRepFun(a, std::move(b));
                },
                self);
          });
        case 4:
          return fmapG([](RuntimeRep r) { return platform::KindRepTYPE(std::move(r)); }, rr);
        // The sort's own reader rejects a byte above 2, so in that case the text is not read.
        case 5:
          return bindG(Binary<platform::TypeLitSort>::get(), [](platform::TypeLitSort s) {
            return fmapG([s](String t) { return platform::KindRepTypeLitD(s, std::move(t)); },
                         Binary<String>::get());
          });
        default:
          return gi::failG<KindRep>(s32(U"Corvexi.Kiln.Binary.putKindRep: invalid tag"));
      }
    });
  });
}

}  // namespace foundry::data_binary_class
