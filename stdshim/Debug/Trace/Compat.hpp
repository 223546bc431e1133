// Debug.Trace.Compat
//
// Stands for Debug.Trace, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace debug_trace_compat {}  // namespace debug_trace_compat
}  // namespace foundry
