// Control.Comonad.Env
//
// No code of its own: the names of Control.Comonad, the environment interface (`ComonadEnv`,
// `ask`, `asks`) and the environment transformer (`EnvT`, `Env`, `env`, `runEnv`, `runEnvT`,
// `lowerEnvT`, `local`), with `lower` and `cohoist`.
//
//   using namespace foundry::control_comonad_env;
//   ask(local([](int e) { return e + 1; }, env(1, 'v')));   // 2
#pragma once

#include "Control/Comonad.hpp"
#include "Control/Comonad/Env/Class.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env.hpp"

namespace foundry::control_comonad_env {
using namespace control_comonad;
using control_comonad_env_class::ask;
using control_comonad_env_class::asks;
using control_comonad_env_class::ComonadEnv;
using control_comonad_hoist_class::cohoist;
using control_comonad_trans_class::lower;
using control_comonad_trans_env::env;
using control_comonad_trans_env::Env;
using control_comonad_trans_env::EnvT;
using control_comonad_trans_env::EnvTK;
using control_comonad_trans_env::EnvTT;
using control_comonad_trans_env::local;
using control_comonad_trans_env::lowerEnvT;
using control_comonad_trans_env::runEnv;
using control_comonad_trans_env::runEnvT;
}  // namespace foundry::control_comonad_env
