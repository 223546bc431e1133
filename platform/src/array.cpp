/*
 * Raises the array code's two fixed-message failures through `error`, out of line.
 */
#include <platform/array.hpp>

#include <platform/exception.hpp>

namespace platform {

void boxedNegativeRange() { error(U"Negative range size"); }

void undefinedArrayElement() { error(U"undefined array element"); }

}  // namespace platform
