#include "Data/Scientific.hpp"

namespace foundry::data_scientific::detail {

namespace {

// The data type and its constructor, built together; never destroyed, so that they stay usable
// while other statics are being destroyed.
struct Descriptions {
  platform::DataType type;
  platform::Constr constr;
};

const Descriptions& descriptions() {
  static const Descriptions* const d = [] {
    platform::DataType t = platform::mkDataType(
        U"Data.Scientific.Scientific",
        {{U"Scientific", {U"coefficient", U"base10Exponent"}, platform::Fixity::Prefix}});
    platform::Constr c = platform::indexConstr(t, 1);
    return new Descriptions{std::move(t), std::move(c)};
  }();
  return *d;
}

}  // namespace

const platform::DataType& scientificDataType() { return descriptions().type; }
const platform::Constr& scientificConstr() { return descriptions().constr; }

const platform::Name& scientificConName() {
  static const platform::Name* const n =
      new platform::Name(platform::mkNameG_d(U"decinum", U"Data.Scientific", U"Scientific"));
  return *n;
}

}  // namespace foundry::data_scientific::detail
