// Start-up of the continuity equation.
#include "gwce.hpp"

#include "unbuilt.hpp"

namespace gwce {

void initgwce() { hyloma::refuse_unbuilt_feature("The continuity equation solver"); }

}  // namespace gwce
