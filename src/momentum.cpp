// Start-up of the momentum equations. Their work arrays and constants come
// with the hydrodynamic core; until then there is nothing to set up.
#include "momentum.hpp"

namespace momentum {

void initmomentumeq() {}

}  // namespace momentum
