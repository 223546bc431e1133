// The wire forms of type constructors, kinds and runtime representations (Data.Binary.Class).
#include "Data/Binary/detail/typerep_forms.hpp"

namespace data_binary_class {

namespace gi = data_binary_get_internal;
using gi::bindG;
using gi::fmapG;
using gi::pureG;
using namespace detail::typerep_forms;

// ---- TyCon ----

Put Binary<TyCon>::put(const TyCon& tc) {
  return detail::fromBuilder(cat({data_binary_put::execPut(Binary<String>::put(platform::tyConPackage(tc))),
                                  data_binary_put::execPut(Binary<String>::put(platform::tyConModule(tc))),
                                  data_binary_put::execPut(Binary<String>::put(platform::tyConName(tc))),
                                  detail::countBuilder(platform::tyConKindArgs(tc)),
                                  later(platform::tyConKindRep(tc))}));
}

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
  switch (k.tag()) {
    case T::KindRepTyConApp:
      return detail::fromBuilder(cat({byte(0), later(k.tyCon()), listLater(k.args())}));
    case T::KindRepVar:
      return detail::fromBuilder(cat({byte(1), detail::countBuilder(k.var())}));
    case T::KindRepApp:
      return detail::fromBuilder(cat({byte(2), later(k.fun()), later(k.arg())}));
    case T::KindRepFun:
      return detail::fromBuilder(cat({byte(3), later(k.arg()), later(k.res())}));
    case T::KindRepTYPE:
      return detail::fromBuilder(cat({byte(4), later(k.runtimeRep())}));
    case T::KindRepTypeLitS:
    case T::KindRepTypeLitD:
      return detail::fromBuilder(cat({byte(5), byte(static_cast<Word8>(k.litSort())),
                                      data_binary_put::execPut(Binary<String>::put(k.litText()))}));
  }
  PLATFORM_UNREACHABLE("a KindRep of no form");
}

Get<KindRep> Binary<KindRep>::get() {
  return detail::cached<KindRep>([] {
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

// ---- RuntimeRep ----

Put Binary<RuntimeRep>::put(const RuntimeRep& r) {
  using T = RuntimeRep::Tag;
  switch (r.tag()) {
    case T::VecRep:
      return detail::fromBuilder(cat({byte(0), byte(static_cast<Word8>(r.vecCount())),
                                      byte(static_cast<Word8>(r.vecElem()))}));
    case T::TupleRep:
      return detail::fromBuilder(cat({byte(1), listLater(r.reps())}));
    case T::SumRep:
      return detail::fromBuilder(cat({byte(2), listLater(r.reps())}));
    case T::BoxedRep:
      return detail::fromBuilder(byte(r.levity() == platform::Levity::Lifted ? 3 : 4));
    default:
      for (const auto& [t, wire] : kPrimTags)
        if (t == r.tag()) return detail::fromBuilder(byte(wire));
  }
  PLATFORM_UNREACHABLE("a RuntimeRep of no form");
}

Get<RuntimeRep> Binary<RuntimeRep>::get() {
  return detail::cached<RuntimeRep>([] {
    Get<std::vector<RuntimeRep>> reps = getListWith<RuntimeRep>(recurse<RuntimeRep>());
    return bindG(data_binary_get::getWord8(), [reps](Word8 tag) -> Get<RuntimeRep> {
      switch (tag) {
        case 0:
          return bindG(Binary<platform::VecCount>::get(), [](platform::VecCount c) {
            return fmapG([c](platform::VecElem e) { return RuntimeRep::VecRep(c, e); },
                         Binary<platform::VecElem>::get());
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
      if (b <= 2) return pureG(static_cast<platform::TypeLitSort>(b));
      return gi::failG<platform::TypeLitSort>(s32(U"Corvexi.Kiln.Binary.putTypeLitSort: invalid tag"));
    });
  });
}

Get<platform::VecCount> Binary<platform::VecCount>::get() {
  return detail::cached<platform::VecCount>([] {
    return fmapG([](Word8 b) { return platform::vecCountFromPosition(b); }, data_binary_get::getWord8());
  });
}

Get<platform::VecElem> Binary<platform::VecElem>::get() {
  return detail::cached<platform::VecElem>([] {
    return fmapG([](Word8 b) { return platform::vecElemFromPosition(b); }, data_binary_get::getWord8());
  });
}


}  // namespace data_binary_class
