// posixcall/System/Posix/detail/names.hpp
//
// Not to be included directly (the user, semaphore and shared-memory modules' sources include
// it): the names these modules hand the C library that are not paths (user and group names,
// names of semaphores and shared-memory objects). A character name is one byte a character; a
// name holding a NUL, or a character above U+00FF, is refused with the errno record of EINVAL
// before any call, rather than reaching the C library cut short or with its characters cut to
// their low bytes.
#pragma once

#include <optional>
#include <string_view>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace foundry::posixcall::detail {

// The NUL-terminated bytes of the name in c. Failure: the errno record of EINVAL located at
// `location`, with `filename` as file name when given.
void marshalName(const platform::String& name, std::u32string_view location,
                 const std::optional<platform::String>& filename, CPath& c);
void marshalName(const platform::ByteString& name, std::u32string_view location, CPath& c);

}  // namespace foundry::posixcall::detail
