// Start-up of the momentum equations. Their work arrays and constants come
// with the hydrodynamic core; until then there is nothing to set up.
#include "momentum.hpp"

namespace momentum {

void initmomentumeq() {}

// The solve comes with the hydrodynamic core: until then the water stays at
// rest.
void solvemomentumeq() {}

}  // namespace momentum
