#include <platform/data/vector.hpp>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/data/vector_stream.hpp>

namespace foundry::platform {

void vectorIndexError(Int i, Int n) {
  String msg = U"index out of bounds (";
  msg += show(i);
  msg += U',';
  msg += show(n);
  msg += U')';
  error(std::move(msg));
}

void uninitialisedVectorElement() { error(U"uninitialised vector element"); }

void detail::vec::elementLoop() { error(U"Vector: an element depends on itself"); }

void negativeVectorLength(Int n) {
  String msg = U"negative vector length (";
  msg += show(n);
  msg += U')';
  error(std::move(msg));
}

void Show<Size>::showsPrec(int d, const Size& s, String& out) {
  switch (s.kind()) {
    case Size::Kind::Unknown:
      out += U"Unknown";
      return;
    case Size::Kind::Exact:
    case Size::Kind::Max:
      showParen(d > 10, out, [&] {
        out += s.kind() == Size::Kind::Exact ? U"Exact " : U"Max ";
        platform::showsPrec(11, s.count(), out);
      });
      return;
  }
}

}  // namespace foundry::platform
