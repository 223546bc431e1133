// Control.Comonad.Store
//
// No code of its own: the names of Control.Comonad, the store interface (`ComonadStore`, `pos`,
// `peek`, `peeks`, `seek`, `seeks`, `experiment`, `lowerPos`, `lowerPeek`) and the store
// transformer (`StoreT`, `Store`, `store`, `runStore`, `runStoreT`), with `lower` and `cohoist`.
//
//   using namespace foundry::control_comonad_store;
//   peek(2, store([](const int& i) { return i * i; }, 0));   // 4
#pragma once

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Store/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Store.hpp"

namespace foundry::control_comonad_store {
using namespace control_comonad;
using control_comonad_hoist_class::cohoist;
using control_comonad_store_class::ComonadStore;
using control_comonad_store_class::experiment;
using control_comonad_store_class::lowerPeek;
using control_comonad_store_class::lowerPos;
using control_comonad_store_class::peek;
using control_comonad_store_class::peeks;
using control_comonad_store_class::pos;
using control_comonad_store_class::seek;
using control_comonad_store_class::seeks;
using control_comonad_trans_class::lower;
using control_comonad_trans_store::runStore;
using control_comonad_trans_store::runStoreT;
using control_comonad_trans_store::Store;
using control_comonad_trans_store::store;
using control_comonad_trans_store::StoreT;
using control_comonad_trans_store::StoreTK;
using control_comonad_trans_store::StoreTT;
}  // namespace foundry::control_comonad_store
