#include <platform/data/array.hpp>

#include <platform/core/exception.hpp>

namespace platform {

void boxedNegativeRange() { error(U"Negative range size"); }

void undefinedArrayElement() { error(U"undefined array element"); }

}  // namespace platform
