// Data.Proxy.Compat.Repl
//
// The names of Data.Proxy.Compat, under a second module name.
#pragma once

#include "Data/Proxy/Compat.hpp"

namespace foundry::data_proxy_compat_repl {

using data_proxy_compat::Proxy;
using data_proxy_compat::ProxyK;

}  // namespace foundry::data_proxy_compat_repl
