// The wire forms of type constructors, kinds and type representations (Data.Binary.Class).
#include <array>

#include <platform/core/show.hpp>

#include "Data/Binary/Class.hpp"

namespace data_binary_class {

namespace gi = data_binary_get_internal;
using gi::bindG;
using gi::fmapG;
using gi::pureG;
using platform::KindRep;
using platform::RuntimeRep;
using platform::SomeTypeRep;
using platform::TyCon;

namespace {

// The builder of x made only when the output reaches it, so that nested values of any depth
// are written by the driver's loop, not by nested calls.
template <class T>
Builder later(const T& x) {
  return platform::concatBuilders(std::array<T, 1>{x}, [](const T& y) {
    return data_binary_put::execPut(Binary<T>::put(y));
  });
}

Builder byte(Word8 b) { return data_binary_builder::singleton(b); }

Builder cat(std::initializer_list<Builder> bs) {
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

String s32(const char32_t* s) { return String(s); }

// The display of a representation at the lowest precedence.
String display(const SomeTypeRep& r) {
  String out;
  platform::Show<SomeTypeRep>::showsPrec(0, r, out);
  return out;
}

// The wire tags of the runtime representations without parts, by declaration order.
constexpr std::array<std::pair<RuntimeRep::Tag, Word8>, 13> kPrimTags{{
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

}  // namespace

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

// ---- Type representations ----

Put putTypeRep(const SomeTypeRep& rep) {
  if (platform::sameTypeRep(rep, platform::ordinaryTypeKind())) return detail::fromBuilder(byte(0));
  auto parts = platform::splitApp(rep);
  if (const auto* con = std::get_if<platform::IsCon>(&parts))
    return detail::fromBuilder(cat({byte(1), later(con->con), listLater(con->kindArgs)}));
  const auto& app = std::get<platform::IsApp>(parts);
  return detail::fromBuilder(cat({byte(2), later(app.fun), later(app.arg)}));
}

namespace {

const String kHeader = U"Corvexi.Kiln.Binary.getSomeTypeRep: ";

String lines(const String& header, std::initializer_list<String> details) {
  String out = kHeader + header + U"\n";
  for (const String& d : details) out += U"    " + d + U"\n";
  return out;
}

// The kind of r, or nothing when it cannot be computed (an unchecked constructor whose kind
// refers to a missing kind argument).
std::optional<SomeTypeRep> kindOf(const SomeTypeRep& r) {
  try {
    return platform::typeRepKind(r);
  } catch (const platform::ErrorCall&) {
    return std::nullopt;
  }
}

// The checked application f x, or the failure of its first failed check.
Get<SomeTypeRep> applyChecked(const SomeTypeRep& f, const SomeTypeRep& x) {
  std::optional<SomeTypeRep> kf = kindOf(f);
  std::optional<platform::FunParts> arrow = kf ? platform::matchFun(*kf) : std::nullopt;
  if (!arrow)
    return gi::failG<SomeTypeRep>(lines(U"Applied non-arrow type",
                                        {U"Applied type: " + display(f), U"To argument:  " + display(x)}));
  std::optional<SomeTypeRep> kx = kindOf(x);
  if (!kx) return gi::failG<SomeTypeRep>(lines(U"Kind mismatch", {}));
  if (!platform::sameTypeRep(arrow->arg, *kx))
    return gi::failG<SomeTypeRep>(lines(U"Kind mismatch", {U"Found argument of kind:      " + display(*kx),
                                                            U"Where the constructor:       " + display(f),
                                                            U"Expects an argument of kind: " + display(arrow->arg)}));
  std::optional<SomeTypeRep> kr = kindOf(arrow->res);
  if (!kr || !platform::sameTypeRep(*kr, platform::ordinaryTypeKind()))
    return gi::failG<SomeTypeRep>(lines(U"Kind mismatch", {}));
  return pureG(platform::mkTrAppChecked(f, x));
}

}  // namespace

Get<SomeTypeRep> getSomeTypeRep() {
  return detail::cached<SomeTypeRep>([] {
    Get<SomeTypeRep> self = recurse<SomeTypeRep>();
    Get<std::vector<SomeTypeRep>> args = getListWith<SomeTypeRep>(self);
    return bindG(data_binary_get::getWord8(), [self, args](Word8 tag) -> Get<SomeTypeRep> {
      switch (tag) {
        case 0:
          return pureG(platform::ordinaryTypeKind());
        case 1:
          return bindG(Binary<TyCon>::get(), [args](TyCon c) {
            return fmapG([c](std::vector<SomeTypeRep> ks) { return platform::mkTrCon(c, std::move(ks)); }, args);
          });
        case 2:
          return bindG(self, [self](SomeTypeRep f) {
            return bindG(self, [f](SomeTypeRep x) { return applyChecked(f, x); });
          });
        default:
          return gi::failG<SomeTypeRep>(lines(U"Invalid SomeTypeRep", {}));
      }
    });
  });
}

String detail::typeMismatch(const SomeTypeRep& found, const SomeTypeRep& expected) {
  return U"Corvexi.Kiln.Binary: Type mismatch\n    Deserialized type: " + display(found) +
         U"\n    Expected type:     " + display(expected) + U"\n";
}

}  // namespace data_binary_class
