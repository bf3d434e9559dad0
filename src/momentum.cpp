// Start-up of the momentum equations.
#include "momentum.hpp"

#include "unbuilt.hpp"

namespace momentum {

void initmomentumeq() { hyloma::refuse_unbuilt_feature("The momentum equation solver"); }

}  // namespace momentum
