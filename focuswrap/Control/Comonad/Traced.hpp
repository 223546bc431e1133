// Control.Comonad.Traced
//
// No code of its own: the names of Control.Comonad, the traced interface (`ComonadTraced`,
// `trace`, `traces`) and the traced transformer (`TracedT`, `Traced`, `traced`, `runTraced`,
// `runTracedT`, `listen`, `listens`, `censor`), with `lower` and `cohoist`.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::control_comonad_traced;
//   auto len = traced<platform::String>([](const platform::String& s) { return s.size(); });
//   trace(platform::String(U"ab"), len);   // 2
#pragma once

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "Control/Comonad/Traced/Class.hpp"

namespace foundry::control_comonad_traced {
using namespace control_comonad;
using control_comonad_hoist_class::cohoist;
using control_comonad_trans_class::lower;
using control_comonad_trans_traced::censor;
using control_comonad_trans_traced::listen;
using control_comonad_trans_traced::listens;
using control_comonad_trans_traced::runTraced;
using control_comonad_trans_traced::runTracedT;
using control_comonad_trans_traced::Traced;
using control_comonad_trans_traced::traced;
using control_comonad_trans_traced::TracedT;
using control_comonad_trans_traced::TracedTK;
using control_comonad_trans_traced::TracedTT;
using control_comonad_traced_class::ComonadTraced;
using control_comonad_traced_class::trace;
using control_comonad_traced_class::traces;
}  // namespace foundry::control_comonad_traced
