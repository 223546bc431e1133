// The wire forms of type representations (Data.Binary.Class).
#include "Data/Binary/detail/typerep_forms.hpp"

namespace foundry::data_binary_class {

namespace gi = data_binary_get_internal;
using gi::bindG;
using gi::fmapG;
using gi::pureG;
using namespace detail::typerep_forms;

// ---- Type representations ----

Put putTypeRep(const SomeTypeRep& rep) {
  // The ordinary kind is tested before the split, so it takes the single byte 0 and the reader
  // rebuilds it without reading a constructor.
  if (platform::sameTypeRep(rep, platform::ordinaryTypeKind())) return detail::fromBuilder(byte(0));
  auto parts = platform::splitApp(rep);
  // Tag 1 is followed by the constructor and then the list of its kind arguments. getSomeTypeRep
  // reads them in this order, so the two must change together.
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
  // Only ErrorCall becomes an empty result; an exception of another type passes through to the
  // caller.
  try {
    return platform::typeRepKind(r);
  } catch (const platform::ErrorCall&) {
    return std::nullopt;
  }
}

// The checked application f x, or the failure of its first failed check.
Get<SomeTypeRep> applyChecked(const SomeTypeRep& f, const SomeTypeRep& x) {
  // An f whose kind cannot be computed is reported like one whose kind is not an arrow. This is
  // decided before the kind of x is looked at, so when both are bad the complaint is about f.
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
  // The arrow's result is the kind of f x, so its own kind has to be the ordinary one. With f of
  // kind Type -> Type and x of kind Type, the result is Type, whose kind is again Type, and the
  // check passes.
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
          // The function comes before its argument, as putTypeRep writes them. Since f and x are
          // both read through self, nested applications inside them have passed applyChecked
          // before the outer one is tested.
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

}  // namespace foundry::data_binary_class
