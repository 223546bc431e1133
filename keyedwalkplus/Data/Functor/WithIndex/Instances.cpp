// The module is all templates (the implementations are specialisations in its header); this unit
// makes the library's shared object and checks that the header stands alone.
#include "Data/Functor/WithIndex/Instances.hpp"
