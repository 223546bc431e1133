// Debug.Trace.Compat.Repl
//
// The names of Debug.Trace.Compat, under a second module name.
#pragma once

#include "Debug/Trace/Compat.hpp"

namespace foundry {
namespace debug_trace_compat_repl {}  // namespace debug_trace_compat_repl
}  // namespace foundry
