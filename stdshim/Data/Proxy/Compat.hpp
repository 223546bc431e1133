// Data.Proxy.Compat
//
// The platform names that stand for Data.Proxy; no code of its own.
#pragma once

#include <platform/core/functors.hpp>

namespace foundry::data_proxy_compat {

using platform::Proxy;
using platform::ProxyK;

}  // namespace foundry::data_proxy_compat
